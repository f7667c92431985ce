#!/usr/bin/env python3
"""Writes the demo service's data: the inventory, the monitoring data and routes.json.

    python3 tools/demo-data/generate.py            rewrite the files beside this script
    python3 tools/demo-data/generate.py --out DIR  write them into DIR instead
    python3 tools/demo-data/generate.py --check    exit 1 when a committed file differs from
                                                   what the generator writes (ctest demo_data_generated)

The output is committed; re-running gives the same bytes.

How to add data
---------------
* One section per kind: a function `make_<kind>(world)` that returns the items and may put what
  other sections need into `world` (a dict). Call it from `build()` after the sections it reads.
* Every section draws from its own generator, `rng("<section>")`, so a new section (or more items
  in one section) changes nothing in the others. Never draw from another section's generator.
* Timestamps relative to the time of the request: `now(days=-1, hours=2)` gives a placeholder
  such as "{{now-1d+2h}}" that the demo program expands when it answers, into
  "yyyy-MM-ddTHH:mm:ss.000Z" (UTC). `stamp(...)` gives a fixed timestamp for past data.
* Serve a new file: `write(name, items)` in `build()`, then a route in ROUTES below. The demo
  program reads routes.json (written from ROUTES); tools/zdkDemoService.cpp describes the members
  ("paged", "filter", "select", "omit", "action", "{id}" path segments).
* The hand-written files (organizations, teams, operators, end users, departments, repository
  objects, configuration parameters) are inputs: read with `read(name)`.
* Keep it modest: the repository must stay small (the whole folder is about 2 MB).
"""

import argparse
import json
import os
import random
import sys

SEED = 20261217
HERE = os.path.dirname(os.path.abspath(__file__))

# ---- helpers -------------------------------------------------------------------------------


def rng(section):
    # A string seed is hashed (SHA-512) by random: stable across runs and Python versions.
    return random.Random("%d:%s" % (SEED, section))


def now(days=0, hours=0, minutes=0):
    text = "{{now"
    for value, unit in ((days, "d"), (hours, "h"), (minutes, "m")):
        if value:
            text += "%+d%s" % (value, unit)
    return text + "}}"


def stamp(year, month, day, hour=8, minute=0):
    return "%04d-%02d-%02dT%02d:%02d:00.000Z" % (year, month, day, hour, minute)


def ref(item_id, name):
    return {"id": item_id, "name": name}


def read(name):
    with open(os.path.join(HERE, name), encoding="utf-8") as f:
        return json.load(f)


def dump_items(items):
    # One item a line: small files, readable diffs.
    if isinstance(items, list):
        return "[\n" + ",\n".join(json.dumps(i, ensure_ascii=False, separators=(",", ":")) for i in items) + "\n]\n"
    return json.dumps(items, ensure_ascii=False, indent=1) + "\n"


# ---- fixed vocabulary ------------------------------------------------------------------------

ENVIRONMENTS = [ref(1, "Production"), ref(2, "Qualité"), ref(3, "Test"), ref(4, "Développement")]
ENV_WEIGHTS = [6, 2, 2, 1]
# Their colours in the instance's settings (0x00BBGGRR): blue, red, green, yellow.
ENV_COLORS = [16711680, 255, 32768, 65535]
# Equipment statuses by reference; their ids come from repository-objects.json.
STATUS_WEIGHTS = {"En production": 12, "En test": 2, "En recette": 2, "Hors service": 1}
SUPPLIERS = [ref(301, "Dataplus SA"), ref(302, "Infoserv Romandie"), ref(303, "NetKraft GmbH")]
DATACENTERS = [ref(311, "DC Lausanne"), ref(312, "DC Genève"), ref(313, "DC Hamburg")]
LOCATIONS = [{"id": 321, "description": "Salle serveurs A"}, {"id": 322, "description": "Salle serveurs B"}]
SITES = [{"id": 331, "description": "Site principal"}, {"id": 332, "description": "Site de secours"}]
TAGS = [ref(901, "prod"), ref(902, "web"), ref(903, "sap"), ref(904, "backup"), ref(905, "critique"),
        ref(906, "dmz"), ref(907, "legacy"), ref(908, "à migrer")]
OSES = [("LINUX", "Red Hat Enterprise Linux 9"), ("LINUX", "SUSE Linux Enterprise Server 15"),
        ("WINDOWS", "Windows Server 2022"), ("WINDOWS", "Windows Server 2019"), ("AIX", "AIX 7.3")]
OS_WEIGHTS = [5, 4, 4, 2, 1]
ROLES = ["app", "web", "db", "sap", "file", "batch", "print", "ad", "mon", "bkp"]
BRANDS = [("Dell", "PowerEdge R750"), ("HPE", "ProLiant DL380 Gen11"), ("Lenovo", "ThinkSystem SR650"),
          ("VMware", "Virtual Machine")]

STATUSES = [{"id": o["id"], "reference": o["reference"]} for o in read("repository-objects.json")
            if o["type"] == "EQUIPMENT_STATUS"]

# Organisation id -> (server name prefix, number of servers). One organisation lies above
# the 450 servers of the first list page.
SIZES = {1: ("hlx", 480), 2: ("bcl", 160), 3: ("amo", 45), 4: ("nwe", 130), 5: ("cda", 12)}
SIDS = {1: ["PRD", "QAS", "DEV", "BWP", "SOL"], 2: ["BP1", "BQ1", "BD1"], 4: ["NWP", "NWQ"]}


def pick_weighted(r, items, weights):
    return r.choices(items, weights=weights, k=1)[0]


def org_ref(org):
    return ref(org["id"], org["name"])


def english(org):
    return org.get("language", "fr") != "fr"


# ---- inventory -----------------------------------------------------------------------------


def common_node(r, org, node_id, uuid, name, kind):
    env = pick_weighted(r, ENVIRONMENTS, ENV_WEIGHTS)
    brand, model = r.choice(BRANDS)
    ip = "10.%d.%d.%d" % (org["id"], r.randrange(0, 255), r.randrange(1, 255))
    return {
        "id": node_id,
        "uuid": uuid,
        "organization": org_ref(org),
        "environment": env,
        "name": name,
        "description": "%s %s" % (kind, name),
        "status": pick_weighted(r, STATUSES, [STATUS_WEIGHTS.get(s["reference"], 0) for s in STATUSES]),
        "externalReference": "CMDB-%05d" % node_id,
        "notes": "",
        "supplier": r.choice(SUPPLIERS),
        "brand": brand,
        "model": model,
        "serialNumber": "SN%08d" % r.randrange(10**7, 10**8),
        "technicalNotes": "IP: %s" % ip,
        "locationOption": "DATACENTER",
        "locationSite": r.choice(SITES),
        "location": r.choice(LOCATIONS),
        "dataCenter": r.choice(DATACENTERS),
        "rack": {"id": 340 + r.randrange(1, 9), "description": "Baie %02d" % r.randrange(1, 20)},
        "inventoryEnabled": r.random() < 0.7,
        "metricsEnabled": r.random() < 0.5,
        "monitoringEnabled": True,
        "engineId": 1,
        "dnsName": "%s.%s.example" % (name, org["name"].split()[0].lower()),
        "numberOfOrganizations": 1,
        "organizations": [org_ref(org)],
        "tags": sorted(r.sample(TAGS, r.randrange(0, 3)), key=lambda t: t["id"]),
        "assetReference": "INV-%05d" % node_id,
        "invoiceReference": "F-%d-%04d" % (2023 + r.randrange(0, 3), r.randrange(1, 9999)),
        "invoiceDate": stamp(2023 + r.randrange(0, 3), r.randrange(1, 13), r.randrange(1, 28)),
        "invoiceAmount": r.randrange(2, 40) * 500,
    }


def make_servers(world):
    r = rng("servers")
    servers = []
    next_id = 1001
    for org in world["organizations"]:
        prefix, count = SIZES[org["id"]]
        for n in range(1, count + 1):
            role = ROLES[n % len(ROLES)]
            name = "%s-%s-%03d" % (prefix, role, n)
            s = common_node(r, org, next_id, "SRV-%d" % next_id, name, "Serveur")
            os_code, os_name = pick_weighted(r, OSES, OS_WEIGHTS)
            s.update({
                "type": {"id": 1, "reference": "Server"},
                "subType": "VIRTUAL" if s["brand"] == "VMware" else "PHYSICAL",
                "os": os_code,
                "lastInventoryTimestamp": stamp(2026, 12, r.randrange(1, 16), r.randrange(0, 24)),
                "lastInventoryUser": "collector",
                "lastInventoryMessage": "OK",
                "username": "monitor",
                "connectionType": "SSH" if os_code != "WINDOWS" else "WMI",
                "port": 22 if os_code != "WINDOWS" else 5985,
                "connectionTimeout": 30,
                "useSsl": os_code == "WINDOWS",
                "orderReference": "CMD-%05d" % r.randrange(1, 99999),
                "amortizationStart": stamp(2024, 1, 1),
                "amortizationDuration": 60,
                "accountingNotes": os_name,
                "specificProperties": [],
            })
            if n % 97 == 0:
                s["monitoringEnabled"] = False  # a few nodes without checks
            servers.append(s)
            next_id += 1
    world["servers"] = servers
    return servers


def make_equipment(world, section, uuid_prefix, first_id, per_org, kind, type_ref, name_parts):
    r = rng(section)
    items = []
    next_id = first_id
    for org in world["organizations"]:
        prefix = SIZES[org["id"]][0]
        for n in range(1, per_org(org) + 1):
            name = "%s-%s-%02d" % (prefix, r.choice(name_parts), n)
            e = common_node(r, org, next_id, "%s-%d" % (uuid_prefix, next_id), name, kind)
            e["type"] = dict(type_ref)
            e["subType"] = ""
            items.append(e)
            next_id += 1
    world[section] = items
    return items


def make_storages(world):
    items = make_equipment(world, "storages", "STR", 3001, lambda o: 2 + SIZES[o["id"]][1] // 40, "Stockage",
                           {"id": 2, "reference": "Storage"}, ["san", "nas", "tape"])
    for s in items:
        s["organizationFilter"] = ""
    return items


def make_networks(world):
    return make_equipment(world, "networks", "NET", 4001, lambda o: 3 + SIZES[o["id"]][1] // 25, "Réseau",
                          {"id": 3, "reference": "Network"}, ["sw", "fw", "rt", "lb"])


def make_specific_nodes(world):
    return make_equipment(world, "specific_nodes", "SPC", 5001, lambda o: 2 + SIZES[o["id"]][1] // 80,
                          "Nœud spécifique", {"id": 10011, "reference": "Other"}, ["ups", "pdu", "clim"])


def make_hcis(world):
    return make_equipment(world, "hcis", "HCI", 6001, lambda o: 1 + SIZES[o["id"]][1] // 150, "HCI",
                          {"id": 8, "reference": "Other"}, ["hci", "vxrail"])


def servers_of(world, org_id, role=None):
    return [s for s in world["servers"] if s["organization"]["id"] == org_id
            and (role is None or "-%s-" % role in s["name"])]


def make_databases(world):
    r = rng("databases")
    items = []
    next_id, next_db = 7001, 7501
    drivers = [("ORACLE", 1521, ["ORCL", "FIN", "HR"]), ("MSSQL", 1433, ["master", "ERP", "CRM"]),
               ("POSTGRESQL", 5432, ["app", "web", "stats"]), ("HANA", 30015, ["SYSTEMDB", "PRD"])]
    for org in world["organizations"]:
        hosts = servers_of(world, org["id"], "db")
        for n, host in enumerate(hosts[: 4 + SIZES[org["id"]][1] // 30]):
            driver, port, names = drivers[n % len(drivers)]
            # A few hosts carry an instance or port suffix, as the service shows them.
            host_text = host["name"] + ("\\INST01" if driver == "MSSQL" and n % 2 else "")
            d = {
                "id": next_id,
                "uuid": "DTB-%d" % next_id,
                "connectionOption": "HOST",
                "connectionType": "JDBC",
                "dbDriver": driver,
                "description": "%s %s" % (driver.capitalize(), host_text),
                "equipment": {"id": host["id"], "name": host_text, "type": "SERVER"},
                "externalReference": "",
                "jdbcUrl": "",
                "metricsEnabled": n % 3 == 0,
                "organization": org_ref(org),
                "port": port,
                "remarks": "",
                "username": "dbmon",
                "databases": [],
            }
            if n % 7 != 6:  # a database server without databases now and then
                for db_name in r.sample(names, r.randrange(1, len(names) + 1)):
                    d["databases"].append({"id": next_db, "metricsEnabled": r.random() < 0.5, "name": db_name,
                                           "server": {"id": next_id, "description": d["description"]}})
                    next_db += 1
            items.append(d)
            next_id += 1
    world["databases"] = items
    return items


def make_sap_systems(world):
    r = rng("sap")
    items = []
    next_id, next_inst, next_comp = 8001, 8501, 9001
    for org in world["organizations"]:
        hosts = servers_of(world, org["id"], "sap")
        for n, sid in enumerate(SIDS.get(org["id"], [])):
            app_hosts = hosts[n * 3: n * 3 + 3] or hosts[:1]
            db_host = app_hosts[-1]
            env = ENVIRONMENTS[0] if sid.endswith(("P", "1", "PRD")) and sid != "BD1" else ENVIRONMENTS[1 + n % 3]
            s = {
                "id": next_id,
                "uuid": "SAP-%d" % next_id,
                "organization": org_ref(org),
                "environment": env,
                "description": "SAP %s %s" % (sid, org["name"].split()[0]),
                "stackType": "ABAP",
                "systemId": sid,
                "infrastructureMode": "ON_PREMISE",
                "equipment": {"id": app_hosts[0]["id"], "name": app_hosts[0]["name"], "type": "SERVER"},
                "serverName": app_hosts[0]["name"],
                "engine": {"id": 1, "description": "Moteur principal"},
                "authenticationMode": "BASIC",
                "authUser": "",
                "authPort": 0,
                "authClientId": "",
                "fingerprint": "",
                "region": "",
                "tenant": "",
                "abapCentralService": {"id": app_hosts[0]["id"], "name": app_hosts[0]["name"], "type": "SERVER"},
                "username": "SAPMON",
                "javaCentralService": {"id": 0, "name": "", "type": ""},
                "javaUsername": "",
                "clientId": "%03d" % (100 * (1 + n % 3)),
                "router": "",
                "logonGroupEnabled": n % 2 == 0,
                "logonGroup": "PUBLIC" if n % 2 == 0 else "",
                "logonGroupPort": 3600 if n % 2 == 0 else 0,
                "sncEnabled": False,
                "sncSecurityLevel": "",
                "sncMyName": "",
                "sncPartnerName": "",
                "monitoringEnabled": True,
                "inventoryEnabled": True,
                "lastInventoryTimestamp": stamp(2026, 12, 1 + n, 3),
                "lastInventoryMessage": "OK",
                "lastInventoryUser": "collector",
                "remarks": "",
                "tags": [TAGS[2]] + ([TAGS[0]] if env["id"] == 1 else []),
                "instances": [],
                # Full details: the get route only.
                "abapLoadVersion": "7.54",
                "componentsVersion": "SAP S/4HANA 2022",
                "cuaLoadVersion": "7.54",
                # The database host is a demo server, sometimes with its port.
                "dbHost": db_host["name"] + (",30015" if n % 2 else ""),
                "dbLibrary": "dbhdbslib.so",
                "dbName": sid,
                "dbOwner": "SAPHANADB",
                "dbRelease": "2.00.070",
                "dbSize": "%d GB" % r.randrange(200, 4000),
                "dbType": "HDB",
                "dialogUsersCount": str(r.randrange(5, 900)),
                "externalReference": "",
                "installationNumber": "00%08d" % r.randrange(10**7, 10**8),
                "kernelCompiled": "Linux GNU SLES-15 x86_64",
                "kernelPatchLevel": str(r.randrange(100, 400)),
                "kernelRelease": "785",
                "licenceExpiry": "9999-12-31",
                "kind": "ABAP",
                "rsyn": "",
                "unicode": "Yes",
                "supportedDatabases": "HDB",
                "supportedSapVersions": "S/4HANA",
                "components": [],
            }
            for k, host in enumerate(app_hosts):
                s["instances"].append({
                    "id": next_inst,
                    "systemNumber": "%02d" % k,
                    "description": "%s %s_%02d" % ("ASCS" if k == 0 else "PAS" if k == 1 else "AAS", sid, k),
                    "equipment": {"id": host["id"], "name": host["name"], "type": "SERVER"},
                    "equipmentName": host["name"],
                    "javaCheckPort": 0,
                    "javaPort": 0,
                    "system": {"id": next_id, "description": s["description"]},
                    "type": "ASCS" if k == 0 else "DIALOG",
                    "useForInventory": k == 1,
                    "useForReports": k == 1,
                })
                next_inst += 1
            for name, version, level in (("SAP_BASIS", "757", "SP02"), ("SAP_ABA", "757", "SP02"),
                                         ("S4CORE", "107", "SP01"), ("SAP_UI", "757", "SP04"),
                                         ("ST-PI", "740", "SP24")):
                s["components"].append({"description": "Composant %s" % name, "id": next_comp, "level": level,
                                        "name": name, "supportPackage": "%s%s" % (name, level),
                                        "version": version})
                next_comp += 1
            items.append(s)
            next_id += 1
    world["sap"] = items
    return items


# Members of a SAP system the list route leaves out (the get route gives them).
SAP_DETAILS = ["abapLoadVersion", "componentsVersion", "cuaLoadVersion", "dbHost", "dbLibrary", "dbName", "dbOwner",
               "dbRelease", "dbSize", "dbType", "dialogUsersCount", "externalReference", "installationNumber",
               "kernelCompiled", "kernelPatchLevel", "kernelRelease", "licenceExpiry", "kind", "rsyn", "unicode",
               "supportedDatabases", "supportedSapVersions", "components"]

NODE_TYPES = {"servers": (1, "Serveur"), "storages": (2, "Stockage"), "networks": (3, "Réseau"),
              "databases": (4, "Serveur de base de données"), "sap": (5, "Système SAP"), "hcis": (8, "HCI"),
              "specific_nodes": (10011, "Nœud spécifique")}


def stream_node(kind, item):
    type_id, type_name = NODE_TYPES[kind]
    env = item.get("environment") or {"id": -1, "name": ""}
    return {"id": item["id"], "structureId": item["organization"]["id"], "structureName": item["organization"]["name"],
            "name": item.get("name", item.get("systemId", item.get("description"))),
            "description": item.get("description", ""), "typeId": type_id, "type": type_name,
            "environmentId": env["id"], "environmentName": env["name"]}


def make_relationships(world):
    r = rng("relationships")
    items = []
    next_id = 70001
    for org in world["organizations"]:
        servers = servers_of(world, org["id"])
        def add(kind_up, up, kind_down, down, relation):
            nonlocal next_id
            items.append({"id": next_id, "upstreamNode": stream_node(kind_up, up),
                          "downstreamNode": stream_node(kind_down, down), "relation": relation})
            next_id += 1
        for d in (d for d in world["databases"] if d["organization"]["id"] == org["id"]):
            host = next(s for s in servers if s["id"] == d["equipment"]["id"])
            add("servers", host, "databases", d, "HÉBERGE")
        for s in (s for s in world["sap"] if s["organization"]["id"] == org["id"]):
            for inst in s["instances"]:
                host = next(x for x in servers if x["id"] == inst["equipment"]["id"])
                add("servers", host, "sap", s, "HÉBERGE")
        for kind in ("storages", "networks", "hcis", "specific_nodes"):
            for e in (e for e in world[kind] if e["organization"]["id"] == org["id"]):
                for srv in r.sample(servers, min(len(servers), r.randrange(1, 4))):
                    add(kind, e, "servers", srv, "DÉPEND DE" if kind != "specific_nodes" else "ALIMENTE")
        web = servers_of(world, org["id"], "web")
        app = servers_of(world, org["id"], "app")
        for w in web[:20]:
            if app:
                add("servers", w, "servers", r.choice(app), "APPELLE")
    return items


def make_secured_data(world):
    r = rng("secured_data")
    items = []
    next_id = 60001
    vaults = {}
    for o in read("repository-objects.json"):
        if o["type"] == "VAULT_TYPE":
            vaults.setdefault(o["organization"]["id"], o)  # the organisation's first vault
    types = [{"id": 1, "reference": "Compte système"}, {"id": 2, "reference": "Compte de base de données"},
             {"id": 3, "reference": "Compte SAP"}]
    for org in world["organizations"]:
        vault = vaults.get(org["id"])
        if not vault:
            continue
        vault_ref = ref(vault["id"], vault["reference"])
        targets = [("SRV", s["id"], s["name"], types[0], "root") for s in r.sample(
            servers_of(world, org["id"]), 12)]
        targets += [("DTB", d["id"], d["description"], types[1], "dbmon") for d in world["databases"]
                    if d["organization"]["id"] == org["id"]][:6]
        targets += [("SAP", s["id"], s["systemId"], types[2], "SAPMON") for s in world["sap"]
                    if s["organization"]["id"] == org["id"]]
        targets += [("ORG", org["id"], org["name"], types[0], "admin")]
        for n, (kind, target, label, kind_type, user) in enumerate(targets):
            protected = n % 5 == 4
            secret = "Demo-%s-%04d!" % (kind.lower(), r.randrange(10000))
            items.append({
                "id": next_id,
                "organization": org_ref(org),
                "vault": vault_ref,
                "type": kind_type,
                "description": "%s %s" % (user, label),
                "username": user,
                "password": "********",
                "passphraseProtected": protected,
                # Not on the wire: what the object links are, what deciphering gives.
                "links": [{"kind": kind, "id": target}, {"kind": "VLT", "id": vault["id"]}],
                "secret": secret,
                "passphrase": "demo-passphrase" if protected else "",
            })
            next_id += 1
    # The end users' own accounts, found by their e-mail address in their organisation's vault.
    r = rng("secured_data_end_users")
    departments = {d["id"]: d["organization"]["id"] for d in read("departments.json")}
    orgs = {o["id"]: o for o in world["organizations"]}
    for user in read("end-users.json"):
        org_id = departments.get(user["department"]["id"])
        vault = vaults.get(org_id)
        secret = "Emv-%04d!" % r.randrange(10000)
        # The maintenance-window tool's demo user sets her password at her first start.
        if not vault or user["email"] == EMV_USER:
            continue
        items.append({
            "id": next_id,
            "organization": org_ref(orgs[org_id]),
            "vault": ref(vault["id"], vault["reference"]),
            "type": types[0],
            "description": "%s %s" % (user["firstName"], user["lastName"]),
            "username": user["email"],
            "password": "********",
            "passphraseProtected": False,
            "links": [{"kind": "VLT", "id": vault["id"]}],
            "secret": secret,
            "passphrase": "",
        })
        next_id += 1
    return items


# ---- the collector's demo hosts ---------------------------------------------------------------

# The objects the information collector examines in the demo: SAP HANA databases and an SAP
# system whose hosts are "localhost", where zdkDemoSapControl answers on the instances 00 to 03.
# The account of the protected web methods is the same in the vault and in that program
# (tools/run.sh --collector reads it from here).
COLLECTOR_ACCOUNT = ("demoadm", "Demo-sapctl-2026!")


def make_collector_hosts(world):
    r = rng("collector")
    org = world["organizations"][0]
    servers = []
    for node_id, name, dns, os_code in ((1901, "clt-hana-01", "LOCALHOST", "LINUX"),
                                        (1902, "clt-sap-abap", "localhost", "LINUX"),
                                        (1903, "clt-sap-java", "localhost", "UNIX")):
        srv = common_node(r, org, node_id, "SRV-%d" % node_id, name, "Serveur")
        srv.update({"type": {"id": 1, "reference": "Server"}, "subType": "VIRTUAL", "os": os_code,
                    "status": {"id": 1, "reference": "Live"},  # what the wizard offers HANA on
                    "dnsName": dns, "username": "monitor", "connectionType": "SSH", "port": 22,
                    "connectionTimeout": 30, "useSsl": False, "specificProperties": []})
        # Live: the collector-workbook wizard offers only databases on live servers.
        srv["status"] = {"id": 109, "reference": "Live"}
        servers.append(srv)

    def hana(db_id, description, port, url):
        return {"id": db_id, "uuid": "DTB-%d" % db_id, "connectionOption": "HOST", "connectionType": "JDBC",
                "dbDriver": "hana", "description": description,
                "equipment": {"id": 1901, "name": "clt-hana-01", "type": "SERVER"}, "externalReference": "",
                "jdbcUrl": url, "metricsEnabled": True, "organization": org_ref(org), "port": port, "remarks": "",
                "username": "SYSTEM", "databases": []}
    # Instance 02 from the port; instance 03 from the connection address, over TLS.
    databases = [hana(7901, "HANA HDB clt-hana-01", 30215, ""),
                 hana(7902, "HANA HDT clt-hana-01 (TLS)", 0, "jdbc:sap://clt-hana-01:30315/?encrypt=true")]

    def instance(inst_id, number, server_id, server, kind):
        return {"id": inst_id, "systemNumber": number, "description": "%s_%s" % (kind, number),
                "equipment": {"id": server_id, "name": server, "type": "SERVER"}, "equipmentName": server,
                "javaCheckPort": 0, "javaPort": 0, "system": {"id": 8901, "description": "SAP JVP Collector demo"},
                "type": kind, "useForInventory": True, "useForReports": True}
    sap = {"id": 8901, "uuid": "SAP-8901", "organization": org_ref(org), "environment": ENVIRONMENTS[0],
           "description": "SAP JVP Collector demo", "stackType": "DUAL", "systemId": "JVP",
           "infrastructureMode": "ON_PREMISE", "equipment": {"id": 1902, "name": "clt-sap-abap", "type": "SERVER"},
           "serverName": "clt-sap-abap", "tags": [{"id": 903, "name": "sap"}],
           "abapCentralService": {"id": 1902, "name": "clt-sap-abap", "type": "SERVER"},
           "javaCentralService": {"id": 1903, "name": "clt-sap-java", "type": "SERVER"}, "dbHost": "clt-hana-01",
           "dbType": "HDB", "dbName": "JVP", "kind": "DUAL",
           "instances": [instance(8951, "00", 1902, "clt-sap-abap", "ABAP"),
                         instance(8952, "01", 1903, "clt-sap-java", "JAVA")],
           "components": [{"description": "Composant SAP_BASIS", "id": 9901, "level": "SP02", "name": "SAP_BASIS",
                           "supportPackage": "SAP_BASISSP02", "version": "757"},
                          {"description": "Composant J2EE-FRMW", "id": 9902, "level": "SP27",
                           "name": "J2EE-FRMW", "supportPackage": "J2EE-FRMWSP27", "version": "750"}]}

    vault = next(o for o in read("repository-objects.json")
                 if o["type"] == "VAULT_TYPE" and o["organization"]["id"] == org["id"])
    user, secret = COLLECTOR_ACCOUNT
    secured = []
    # Also linked to the hosts: the wizard offers the accounts of a database's server and of a
    # SAP system's central-services servers.
    hosts = {60901: [1901], 60902: [1902, 1903]}
    for entry_id, kind, target, label in ((60901, "DTB", 7901, "clt-hana-01"), (60902, "SAP", 8901, "JVP")):
        secured.append({"id": entry_id, "organization": org_ref(org), "vault": ref(vault["id"], vault["reference"]),
                        "type": {"id": 1, "reference": "Compte système"}, "description": "%s %s" % (user, label),
                        "username": user, "password": "********", "passphraseProtected": False,
                        "links": [{"kind": kind, "id": target}, {"kind": "VLT", "id": vault["id"]}]
                        + [{"kind": "SRV", "id": h} for h in hosts[entry_id]],
                        "secret": secret, "passphrase": ""})
    return servers, databases, [sap], secured


# ---- monitoring ----------------------------------------------------------------------------

EXPORT_COLUMNS = [("Check ID", "NUMBER"), ("Parent ID", "NUMBER"), ("Dependency", "STRING"), ("Status", "STRING"),
                  ("Organization", "STRING"), ("Node type", "STRING"), ("Node", "STRING"), ("Type", "STRING"),
                  ("Subject", "STRING"), ("Schedule", "STRING"), ("First threshold - severity", "STRING")]

LABELS = {
    False: {"dep": "Exécuter si le résultat du parent est correct", "depfail": "Exécuter si le résultat du parent "
            "est en erreur", "ACTIVE": "Actif", "TEST": "En test", "INACTIVE": "Inactif", "Server": "Serveur",
            "Storage": "Stockage", "Network": "Réseau", "Other": "Autre", "HIGH": "Haute", "MEDIUM": "Moyenne",
            "LOW": "Faible", "VERY_HIGH": "Très haute", "INFO": "Information", "hours": "Heures ouvrées"},
    True: {"dep": "Execute on parent success", "depfail": "Execute on parent failure", "ACTIVE": "Active",
           "TEST": "Under test", "INACTIVE": "Inactive", "Server": "Server", "Storage": "Storage",
           "Network": "Network", "Other": "Other", "HIGH": "High", "MEDIUM": "Medium", "LOW": "Low",
           "VERY_HIGH": "Very high", "INFO": "Information", "hours": "Business hours"},
}


def make_checks(world):
    """The rows of the "Checks" export: trees three deep on the inventory's nodes."""
    r = rng("checks")
    rows = []  # (organisation name, row values, detail)
    next_id = [100001]
    sap_by_host = {}
    for s in world["sap"]:
        for inst in s["instances"]:
            sap_by_host.setdefault(inst["equipment"]["id"], []).append((s, inst))
    db_by_host = {}
    for d in world["databases"]:
        db_by_host.setdefault(d["equipment"]["id"], []).append(d)

    for org in world["organizations"]:
        if not org.get("monitoringAndInfrastructureModuleEnabled"):
            continue
        lab = LABELS[english(org)]

        def add(parent, node_type, node, check_type, subject, schedule=None, severity="HIGH"):
            check_id = next_id[0]
            next_id[0] += 1
            status = "ACTIVE" if r.random() < 0.9 else r.choice(["TEST", "INACTIVE"])
            dep = "" if parent is None else (lab["dep"] if r.random() < 0.85 else lab["depfail"])
            if schedule is None:
                schedule = "Follow parent schedule" if parent is not None else "24/7"
            rows.append({"org": org, "node": node, "kind": node_type, "values": [
                str(check_id), "" if parent is None else str(parent), dep, lab[status], org["name"],
                lab[node_type], node["name"], check_type, subject, schedule, lab[severity]]})
            return check_id

        for s in servers_of(world, org["id"]):
            if not s["monitoringEnabled"] or r.random() < 0.35:
                continue
            root = add(None, "Server", s, "Ping", s["dnsName"], "24/7" if r.random() < 0.7 else lab["hours"],
                       "VERY_HIGH")
            agent = add(root, "Server", s, "Agent", "%s:%d" % (s["name"], s["port"]))
            disks = ["/", "/var", "/usr/sap"] if s["os"] != "WINDOWS" else ["C:", "D:"]
            for disk in disks[: r.randrange(1, len(disks) + 1)]:
                add(agent, "Server", s, "Disk", disk, severity=r.choice(["HIGH", "MEDIUM"]))
            add(agent, "Server", s, "CPU", "cpu", severity="MEDIUM")
            for d in db_by_host.get(s["id"], []):
                db = add(root, "Server", s, "Database", "%s -> %s" % (s["name"], d["dbDriver"]))
                for info in d["databases"]:
                    add(db, "Server", s, "Tablespace", "%s -> %s" % (s["name"], info["name"]), severity="LOW")
            for sap, inst in sap_by_host.get(s["id"], []):
                sc = add(root, "Server", s, "SAP", "%s -> %s" % (s["name"], sap["systemId"]))
                add(sc, "Server", s, "SAP Instance", "%s -> %s/%s" % (s["name"], sap["systemId"],
                                                                      inst["systemNumber"]), severity="VERY_HIGH")
        for kind, node_type in (("storages", "Storage"), ("networks", "Network"), ("hcis", "Other"),
                                ("specific_nodes", "Other")):
            for e in world[kind]:
                if e["organization"]["id"] != org["id"]:
                    continue
                root = add(None, node_type, e, "Ping", e["dnsName"], severity="HIGH")
                snmp = add(root, node_type, e, "SNMP", "%s:161" % e["name"])
                add(snmp, node_type, e, "Interface", "eth0", severity="LOW")
    world["checks"] = rows
    return rows


def make_checks_export(world):
    out = {"id": 4, "name": "Checks", "author": "admin", "parameters": ["organization"],
           "parameterColumns": {"organization": "Organization"},
           "columns": [{"columnName": c, "type": t} for c, t in EXPORT_COLUMNS],
           "rows": [row["values"] for row in world["checks"]]}
    return [out, {"id": 1, "name": "Servers", "author": "admin", "parameters": ["organization"],
                  "parameterColumns": {}, "columns": [], "rows": []},
            {"id": 7, "name": "Tickets", "author": "admin", "parameters": [], "parameterColumns": {}, "columns": [],
             "rows": []}]


def make_check_details(world):
    """GetCheck answers: the checks that carry documents (about one in eight), with their last result."""
    r = rng("check_details")
    out = []
    teams = {t["id"]: t for t in read("teams.json")}
    for row in world["checks"]:
        if r.random() >= 0.125:
            continue
        v = row["values"]
        org, node = row["org"], row["node"]
        action = ref(700 + org["id"] * 10 + r.randrange(0, 4), "Procédure %s %s" % (v[7], r.choice("ABCD")))
        escalation = ref(760 + org["id"], "Escalade %s" % org["name"].split()[0]) if r.random() < 0.5 \
            else {"id": 0, "name": ""}
        team = teams[org["teams"][0]["id"]] if org.get("teams") else None
        failed = r.random() < 0.2
        out.append({
            "checkId": int(v[0]),
            "parentId": int(v[1]) if v[1] else 0,
            "dependencyType": "ON_PARENT_SUCCESS" if v[1] else "",
            "dependency": "",
            "status": "ACTIVE",
            "displayCount": 1,
            "organization": org_ref(org),
            "environment": {"id": node["environment"]["id"], "reference": node["environment"]["name"]},
            "equipment": {"id": node["id"], "name": node["name"], "type": row["kind"].upper()},
            "type": v[7],
            "subject": v[8],
            "details": "",
            "schedule": {"id": 1, "description": v[9]},
            "applications": [],
            "notes": "",
            "firstThreshold": {"message": "Seuil 1 dépassé", "notification": {"id": 1, "description": "E-mail"},
                               "severity": "HIGH", "team": ref(team["id"], team["name"]) if team else ref(0, "")},
            "secondThreshold": {"message": "", "notification": {"id": 0, "description": ""}, "severity": "",
                                "team": ref(0, "")},
            "actionDocument": action,
            "escalationDocument": escalation,
            "engine": {"id": 1, "description": "Moteur principal"},
            "lastUpdateTimestamp": stamp(2026, 11, r.randrange(1, 30)),
            "lastUpdateUser": "admin",
            "lastResult": {"date": now(minutes=-r.randrange(1, 30)), "status": 1 if failed else 0,
                           "logs": [{"timestamp": now(minutes=-r.randrange(1, 30)), "value": "KO" if failed else "OK",
                                     "details": [], "message": "Échec" if failed else "Réussi"}]},
        })
    return out


def check_ids_by_org(world):
    out = {}
    for row in world["checks"]:
        out.setdefault(row["org"]["id"], []).append(int(row["values"][0]))
    return out


def window_record(wid, org, description, notes, mode, created, time_zone, start, end):
    """A window as the service lists it, with no objects yet; created = (month, day) of 2026."""
    month, day = created
    return {
        "id": wid,
        "organization": org_ref(org),
        "description": description,
        "notes": notes,
        "disengagementMode": mode,
        "creationUser": "admin",
        "creationTimestamp": stamp(2026, month, day),
        "lastUpdateUser": "admin",
        "lastUpdateTimestamp": stamp(2026, month, day, 9),
        "timeZone": time_zone,
        "startDate": start,
        "endDate": end,
        "serverIds": [],
        "hciIds": [],
        "networkIds": [],
        "storageIds": [],
        "specificNodeIds": [],
        "checkIds": [],
    }


def make_windows(world):
    """Exceptional maintenance windows over nodes and checks; some in progress, ended an hour ago, tomorrow."""
    r = rng("windows")
    out = []
    next_id = 501
    checks_by_org = check_ids_by_org(world)
    orgs = [o for o in world["organizations"] if o.get("monitoringAndInfrastructureModuleEnabled")]
    # (start, end) relative to now, in hours: the first three of each organisation are fixed.
    fixed = [(-1, 2, "en cours"), (-3, -1, "terminée il y a une heure"), (24, 28, "demain")]
    for n in range(240):
        org = orgs[n % len(orgs)]
        k = n // len(orgs)
        if k < len(fixed):
            start, end, label = fixed[k]
        else:
            start = r.randrange(-30 * 24, 30 * 24)
            end = start + r.choice([1, 2, 4, 8])
            label = "planifiée"
        mode = ["NODES", "CHECKS", "NODES_WITH_METRICS"][n % 3]
        w = window_record(next_id, org, "Maintenance %s n°%d" % (label, next_id), "Fenêtre de démonstration", mode,
                          (11, 1 + n % 28), org["timeZone"], now(hours=start), now(hours=end))
        if mode == "CHECKS":
            w["checkIds"] = sorted(r.sample(checks_by_org[org["id"]], r.randrange(1, 6)))
        else:
            w["serverIds"] = sorted(s["id"] for s in r.sample(servers_of(world, org["id"]), r.randrange(1, 5)))
        out.append(w)
        next_id += 1
    return out


def make_tickets(world):
    """Open tickets with their sub-objects and tasks; dates relative to now, some late."""
    r = rng("tickets")
    out = []
    next_id, next_task = 20001, 30001
    operators = read("operators.json")
    users = read("end-users.json")
    teams = read("teams.json")
    prio = {t: [o for o in read("repository-objects.json") if o["type"] == "TICKET_PRIORITY"
                and o.get("subType") == t] for t in ("INCIDENT", "REQUEST")}
    status = {t: [o for o in read("repository-objects.json") if o["type"] == "TICKET_STATUS"
                  and o.get("subType") == t and o["reference"] not in ("Résolu", "Fermé")]
              for t in ("INCIDENT", "REQUEST")}
    titles = ["Serveur %s ne répond plus", "Disque plein sur %s", "Demande d'accès à %s", "Lenteur de %s",
              "Mise à jour de %s", "Certificat expiré sur %s"]
    for org in world["organizations"]:
        if not org.get("ticketingModuleEnabled"):
            continue
        org_teams = [t for t in teams if any(o["id"] == org["id"] for o in t["organizations"])] or teams[:1]
        servers = servers_of(world, org["id"])
        org_checks = [int(row["values"][0]) for row in world["checks"] if row["org"]["id"] == org["id"]]
        for n in range(45):
            kind = "INCIDENT" if n % 3 else "REQUEST"
            team = r.choice(org_teams)
            member = r.choice(team["members"])
            user = r.choice(users)
            srv = r.choice(servers)
            created = -r.randrange(1, 20 * 24)
            # Due dates around now: about a third are late.
            due = created + r.randrange(4, 30 * 24)
            p = r.choice(prio[kind])
            st = r.choice(status[kind])
            t = {
                "access": True,
                "actualAcknowledgeDate": now(hours=created + 1),
                "actualResolutionDate": "",
                "application": ref(0, ""),
                "archived": False,
                "assignedTeam": ref(team["id"], team["name"]),
                "assignedUser": ref(member["id"], member["name"]) if n % 5 else ref(0, ""),
                "author": ref(user["id"], "%s %s" % (user["firstName"], user["lastName"])),
                "authorEmail": user["email"],
                "authorEmailNotify": True,
                "authorName": "%s %s" % (user["firstName"], user["lastName"]),
                "authorSite": ref(0, ""),
                "checks": [{"id": c, "description": ""} for c in
                           (r.sample(org_checks, 1) if org_checks and kind == "INCIDENT" and n % 4 == 1 else [])],
                "contract": ref(0, ""),
                "cost": 0,
                "costUnit": "",
                "createdBy": ref(member["id"], member["name"]),
                "creationDate": now(hours=created),
                "customProperties": [{"customProperty": {"id": 1, "reference": "Impact métier"},
                                      "selectedOption": {"id": 1 + n % 3, "description": ["Faible", "Moyen",
                                                                                          "Fort"][n % 3]}}],
                "description": "Ticket de démonstration sur %s." % srv["name"],
                "endDate": "",
                "estimatedEffort": r.randrange(0, 8) * 30,
                "flagApi": False,
                "id": next_id,
                "incident": {"incidentImpact": "MEDIUM", "incidentUrgency": "HIGH"} if kind == "INCIDENT" else {},
                "lastUpdate": now(hours=created + 2),
                "ola": {"id": 0, "description": ""},
                "olaDate": "",
                "olaDelay": 0,
                "olaFullDelay": 0,
                "organization": org_ref(org),
                "priority": {"id": p["id"], "reference": p["reference"]},
                "project": {"id": 0, "description": ""},
                "projectStage": {"id": 0, "description": ""},
                "rating": 0,
                "resolutionDelay": 0,
                "sla": {"id": 1, "description": "SLA standard"},
                "slaAcknowledgementStatus": "RESPECTED",
                "slaCompletionStatus": "LATE" if due < 0 else "IN_PROGRESS",
                "slaResolutionDelay": due - created,
                "startDate": now(hours=created),
                "status": {"category": "OPEN", "id": st["id"], "reference": st["reference"]},
                "supplier": ref(0, ""),
                "task": {"id": 0, "description": ""},
                "tasksPublic": False,
                "template": {"id": 0, "description": ""},
                "theoreticalAcknowledgeDate": now(hours=created + 2),
                "theoreticalResolutionDate": now(hours=due),
                "ticketOrigin": r.choice(["EMAIL", "PORTAL", "PHONE", "MONITORING"]),
                "title": r.choice(titles) % srv["name"],
                "type": kind,
                "validationWorkflow": {"id": 0, "description": ""},
                "waitingDate": "",
                "waitingDelay": 0,
                "writeAccess": True,
                "tasks": [],
            }
            if kind == "REQUEST":
                t["change"] = {"changelogDescription": "", "changelogType": "", "deploymentPlan": "", "impact": "",
                               "reason": "Demande utilisateur", "risks": "", "rollbackPlan": ""}
            for k in range(r.randrange(0, 4)):
                task_due = created + r.randrange(2, 15 * 24)
                t["tasks"].append({
                    "date": now(hours=created + k),
                    "deadlineDate": now(hours=task_due),
                    "description": "Tâche %d du ticket %d" % (k + 1, next_id),
                    "estimatedLoad": 60,
                    "id": next_task,
                    "load": r.randrange(0, 4) * 15,
                    "notes": "",
                    "organization": org_ref(org),
                    "status": "TODO" if task_due >= 0 else "LATE",
                    "team": ref(team["id"], team["name"]),
                    "ticketId": next_id,
                    "ticketTitle": t["title"],
                    "ticketType": kind,
                    "type": "TICKET",
                    "user": ref(member["id"], member["name"]),
                })
                next_task += 1
            # The supervisor's sentence in a ticket's text: the late-tickets mail's searches find it.
            if n % 9 == 4:
                t["description"] += " 10 exchanges have been added automatically by the supervisor."
            elif n % 9 == 7:
                t["description"] += " 10 échanges ont été ajoutés automatiquement par le superviseur."
            out.append(t)
            next_id += 1
    return out


def make_pending_tasks(world):
    r = rng("pending_tasks")
    out = []
    next_id = 40001
    teams = read("teams.json")
    states = [{"id": 1, "reference": "A_FAIRE", "color": "#3366CC", "order": 1},
              {"id": 2, "reference": "EN_COURS", "color": "#FF9900", "order": 2}]
    prios = [{"id": 11, "reference": "HAUTE", "color": "#CC0000", "order": 1},
             {"id": 12, "reference": "NORMALE", "color": "#009900", "order": 2}]
    for org in world["organizations"]:
        org_teams = [t for t in teams if any(o["id"] == org["id"] for o in t["organizations"])]
        if not org_teams:
            continue
        for n in range(18):
            team = r.choice(org_teams)
            member = r.choice(team["members"])
            first, _, last = member["name"].partition(" ")
            due = r.randrange(-5 * 24, 10 * 24)
            task = {
                "id": next_id,
                "organization": org_ref(org),
                "source": "SCHEDULER" if n % 2 else "MANUAL",
                "type": "CHECKLIST",
                "template": {"id": 1 + n % 3, "description": ["Contrôle des sauvegardes", "Revue des accès",
                                                               "Test de restauration"][n % 3]},
                "status": dict(states[n % 2], translations=[]),
                "priority": dict(prios[n % 2], translations=[]),
                "order": n,
                "team": ref(team["id"], team["name"]),
                "user": {"id": member["id"], "type": "OPERATOR", "organization": org_ref(org),
                         "firstName": first, "lastName": last, "fullName": member["name"], "email": ""},
                "description": "Tâche planifiée %d" % (n + 1),
                "details": "",
                "estimatedLoad": 30,
                "insertionDate": now(hours=due - 48),
                "deadlineDate": now(hours=due),
                "loadRequired": False,
                "documentReadRequired": n % 4 == 0,
                "delay": "",
                "tags": [{"id": 1, "description": "démo", "objectCount": 1, "moduleTasks": True}],
                "documents": ([{"id": 801, "name": "Procédure de sauvegarde", "extension": "pdf",
                                "mimeType": "application/pdf", "readAccess": True}] if n % 4 == 0 else []),
                "articles": [],
                "urls": [{"id": 1, "description": "Portail", "url": "https://portail.example/taches"}]
                if n % 3 == 0 else [],
                "attachments": [],
                "externalReference": "",
                "load": 0,
                "project": {"id": 0, "description": ""},
                "ticket": {"id": 0, "description": ""},
            }
            out.append(task)
            next_id += 1
    return out


# ---- the maintenance-window tool ----------------------------------------------------------

# The end user of tools/run.sh --emv: ACTIVE in two organisations with ticketing and monitoring.
EMV_USER = "claire.dubois@client-demo.example"


def make_emv_end_users(world):
    """The served end users: the hand-written ones, then the tool's user's other entries."""
    users = read("end-users.json")
    claire = next(u for u in users if u["email"] == EMV_USER)
    departments = {d["organization"]["id"]: d for d in read("departments.json")}

    def entry(user_id, org_id, status, login):
        d = departments[org_id]
        return dict(claire, id=user_id, department=ref(d["id"], d["name"]), status=status, login=login)
    # A second organisation of hers, and an entry that is not ACTIVE (it gives her nothing).
    return users + [entry(65, 2, "ACTIVE", "claire.dubois.bcl"), entry(66, 3, "INACTIVE", "claire.dubois.am")]


def make_emv_windows(world):
    """Windows the tool's list filters: hers in progress, ending or ended within hours, one not
    begun; others of an organisation she may not see, and of one named as hers in capitals."""
    r = rng("emv_windows")
    orgs = {o["id"]: o for o in world["organizations"]}
    checks_by_org = check_ids_by_org(world)
    # (organisation, hours from now to start and end, description, mode, empty time zone)
    plan = [
        (orgs[1], (-2, 0.5), "Mise à jour noyau, fin dans 30 minutes", "NODES", False),
        (orgs[1], (-6, -2), "Redémarrage stockage, terminée il y a 2 heures", "NODES", False),
        (orgs[1], (-14, -10), "Migration base de données, terminée il y a 10 heures", "CHECKS", False),
        (orgs[1], (2, 5), "Changement de pare-feu, pas encore commencée", "NODES", False),
        (orgs[2], (-1, 3), "Correctifs mensuels, en cours", "CHECKS", True),
        (orgs[2], (-30, -20), "Remplacement de disques, terminée il y a 20 heures", "NODES", False),
        (orgs[4], (-1, 4), "Wartung Umspannwerk, in Arbeit", "NODES", False),
        (dict(orgs[1], id=6, name=orgs[1]["name"].upper()), (-1, 2), "Fenêtre d'une autre organisation",
         "NODES", False),
    ]
    out = []
    for n, (org, (start, end), text, mode, no_zone) in enumerate(plan):
        owner = org["id"] if org["id"] in orgs else 4  # the homonym's nodes are Nordwind's
        w = window_record(801 + n, org, text, "Fenêtre de démonstration de l'outil des fenêtres de maintenance", mode,
                          (12, 1 + n), "" if no_zone else org["timeZone"], now(minutes=int(start * 60)),
                          now(minutes=int(end * 60)))
        if mode == "CHECKS":
            w["checkIds"] = sorted(r.sample(checks_by_org[owner], 3))
        else:
            w["serverIds"] = sorted(s["id"] for s in r.sample(servers_of(world, owner), 2))
        out.append(w)
    return out


# ---- routes --------------------------------------------------------------------------------

def route(method, path, **kw):
    r = {"method": method, "path": path}
    r.update(kw)
    return r


# The demo program's routes, in the order they are matched. Members: see tools/zdkDemoService.cpp.
ROUTES = [
    route("GET", "/api/organization/list", file="organizations.json"),
    route("GET", "/api/organization/by-name", file="organizations.json", select="byName"),
    route("POST", "/api/configuration-parameters", file="configuration-parameters.json", select="idsInBody"),
    route("GET", "/api/repository/objects", file="repository-objects.json", select="moduleAndTypes"),
    route("POST", "/api/teams", file="teams.json", select="byOrganizationList"),
    route("GET", "/api/teams/{id}", file="teams.json", select="byId"),
    route("GET", "/api/department/list", file="departments.json"),
    route("POST", "/api/operators/list", file="operators.json", paged=True),
    route("POST", "/api/end-users/list", file="end-users-served.json", paged=True),
    # Inventory
    route("POST", "/api/infrastructure/server/list", file="servers.json", filter="organizationIdQuery", paged=True),
    route("GET", "/api/infrastructure/equipment/1/{id}", file="servers.json", select="byId"),
    route("POST", "/api/infrastructure/storage/list", file="storages.json", filter="organizationIdQuery",
          paged=True),
    route("POST", "/api/infrastructure/network/list", file="networks.json", filter="organizationIdQuery",
          paged=True),
    route("POST", "/api/infrastructure/specific-node/list", file="specific-nodes.json",
          filter="organizationIdQuery", paged=True),
    route("POST", "/api/infrastructure/hci/list", file="hcis.json", filter="organizationIdQuery", paged=True),
    route("POST", "/api/infrastructure/db/list", file="databases.json", filter="organizationIdQuery", paged=True),
    route("GET", "/api/infrastructure/db/server/{id}", file="databases.json", select="byId"),
    route("POST", "/api/infrastructure/sap/list", file="sap-systems.json", filter="organizationIdQuery",
          paged=True, omit=SAP_DETAILS),
    route("GET", "/api/infrastructure/sap/system/{id}", file="sap-systems.json", select="byId"),
    route("POST", "/api/infrastructure/relationships/list", file="relationships.json", paged=True),
    route("POST", "/api/secured-data/list", file="secured-data.json", filter="securedDataLinks", paged=True,
          omit=["links", "secret", "passphrase"]),
    route("GET", "/api/secured-data/{id}", file="secured-data.json", select="byId",
          omit=["links", "secret", "passphrase", "passphraseProtected"]),
    route("POST", "/api/secured-data/{id}/decrypt", file="secured-data.json", action="decrypt"),
    route("POST", "/api/secured-data", file="secured-data.json", action="createSecured", status=200),
    # Monitoring
    route("GET", "/api/export/list", file="exports.json", omit=["author", "parameters", "parameterColumns",
                                                                 "columns", "rows"]),
    route("GET", "/api/export/{id}/parameters", file="exports.json", select="byId", member="parameters"),
    route("POST", "/api/export/by-name/{id}", file="exports.json", action="export"),
    route("GET", "/api/monitoring/check/{id}", file="checks.json", select="byId", key="checkId"),
    route("POST", "/api/monitoring/exceptional-maintenance-window/list", file="maintenance-windows.json",
          paged=True),
    route("GET", "/api/monitoring/exceptional-maintenance-window/{id}", file="maintenance-windows.json",
          select="byId"),
    route("POST", "/api/monitoring/exceptional-maintenance-window", file="maintenance-windows.json",
          action="create", status=201),
    route("PUT", "/api/monitoring/exceptional-maintenance-window", file="maintenance-windows.json",
          action="update"),
    route("GET", "/api/ticket/list/open", file="tickets.json", filter="organizationIdBody", paged=True),
    route("POST", "/api/task/list/pending", file="pending-tasks.json", filter="organizationIdQuery", paged=True),
    # Web interface (a browser has no token) and the update check's files
    route("GET", "/", raw="web/home.html", contentType="text/html; charset=utf-8", public=True),
    route("GET", "/operators/", page="web/node-page.html", public=True),
    route("GET", "/ssp/", page="web/node-page.html", public=True),
    route("GET", "/files/zdkTessaroITSM.INF", raw="web/zdkTessaroITSM.INF", public=True),
    route("GET", "/files/zdkTessaroITSM-Setup.exe", raw="web/download-stand-in.txt",
          contentType="application/octet-stream", public=True),
    route("GET", "/files/zdkTessaroITSM.CAB", raw="web/download-stand-in.txt",
          contentType="application/octet-stream", public=True),
]


# ---- instance settings -----------------------------------------------------------------------

def make_environments_ini():
    # The demo instance's environment list (tools/run.sh adds it to the instance's settings
    # file): every environment the data uses, in their order, so no picker hides a node.
    lines = ["[Environments]", "Nb=%d" % len(ENVIRONMENTS)]
    for i, (env, color) in enumerate(zip(ENVIRONMENTS, ENV_COLORS)):
        lines += ["EnvNam%02d=%s" % (i, env["name"]), "EnvCol%02d=%d" % (i, color)]
    return "\n".join(lines) + "\n"


# ---- main ----------------------------------------------------------------------------------

def build():
    world = {"organizations": read("organizations.json")}
    files = {}

    def write(name, items):
        files[name] = dump_items(items)

    write("servers.json", make_servers(world))
    write("storages.json", make_storages(world))
    write("networks.json", make_networks(world))
    write("specific-nodes.json", make_specific_nodes(world))
    write("hcis.json", make_hcis(world))
    write("databases.json", make_databases(world))
    write("sap-systems.json", make_sap_systems(world))
    write("relationships.json", make_relationships(world))
    write("secured-data.json", make_secured_data(world))
    make_checks(world)
    write("exports.json", make_checks_export(world))
    write("checks.json", make_check_details(world))
    write("maintenance-windows.json", make_windows(world) + make_emv_windows(world))
    write("tickets.json", make_tickets(world))
    write("pending-tasks.json", make_pending_tasks(world))
    # Added last, so that no other section sees them: their data stays as it was.
    servers, databases, sap, secured = make_collector_hosts(world)
    write("servers.json", world["servers"] + servers)
    write("databases.json", world["databases"] + databases)
    write("sap-systems.json", world["sap"] + sap)
    write("secured-data.json", make_secured_data(world) + secured)
    write("end-users-served.json", make_emv_end_users(world))
    files["routes.json"] = json.dumps({"routes": ROUTES}, ensure_ascii=False, indent=1) + "\n"
    files["environments.ini"] = make_environments_ini()
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=HERE, help="folder to write into (default: beside this script)")
    parser.add_argument("--check", action="store_true", help="compare with the files beside this script")
    args = parser.parse_args()
    files = build()
    if args.check:
        stale = []
        for name, text in files.items():
            path = os.path.join(HERE, name)
            if not os.path.exists(path) or open(path, "rb").read() != text.encode("utf-8"):
                stale.append(name)
        if stale:
            print("not what generate.py writes (run it and commit the result): " + ", ".join(stale))
            return 1
        print("%d files up to date" % len(files))
        return 0
    os.makedirs(args.out, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(args.out, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

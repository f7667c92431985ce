#pragma once
// The demo service's data (tools/demo-data, written by its generate.py) served by a
// TFakeService: the demo program and the demo tests load the same route table.
//
// routes.json: {"routes":[{"method":..,"path":..,"file":..|"items":[..], ...}]}; a path
// may hold one "{id}" segment. Further members, applied in this order:
//   filter   "organizationIdQuery"  items whose "organization".id is the query's organizationId
//            "organizationIdBody"   the same with the body's "organizationId"; a body "search"
//                                   also looks into "title" and "description"
//            "securedDataLinks"     items whose "links" hold the body's serverId (SRV),
//                                   dbServerId (DTB), sapId (SAP), organizationId (ORG) or
//                                   vaultId (VLT); "search" looks into description and username
//            (no such value in the request: every item)
//   action   "create"   a JSON object body becomes a new item with the next free "id";
//                       answers "status" (default 201) with {"id":N}
//            "createSecured"  a secured-data create: as "create", with the body's "password"
//                       kept as "secret" (answered "********"), its "passphrase" kept for
//                       "decrypt", and a "VLT" link to its "vault"
//            "update"   the body's members replace those of the item with its "id"; 404 if none
//            "decrypt"  the "{id}" item's "secret" as text/plain; when its "passphrase" is not
//                       empty the body must be that passphrase (403 otherwise)
//            "export"   the item whose "name" is the "{id}" segment: its "rows" (arrays of
//                       values in the order of "columns") as an export answer, kept where the
//                       column that "parameterColumns" names for a body parameter holds its value
//   select   "byId"     one item, "key" (default "id") equal to the "{id}" segment; 404 if none;
//                       with "member", only that member of it
//            "byName", "idsInBody", "moduleAndTypes", "byOrganizationList": see DemoRoutes.cpp
//   paged    a page of the items, sliced per the page body of the request (any form)
//   omit     members left out of every item answered
// Web routes (no "file"): "raw" a file's bytes as they are ("contentType", default
// text/plain); "page" an HTML file for every GET below "path", "%PATH%" replaced by the
// request's path; "public": reached without the token (a page route: its whole folder).
// Items share one copy per file, so a created window shows in the list and by id.
// Texts "{{now}}", "{{now-1d+2h}}", "{{now+30m}}" (units d, h, m) in an answer become the
// time of the request plus that offset, as "yyyy-MM-ddTHH:mm:ss.000Z" (UTC).
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

class TFakeService;

struct tyDemoOptions
{
    bool Verbose = false;           // print the method and target of every request
    std::function<QDateTime()> Now; // the time placeholders are relative to; default: the clock
};

// Adds the routes of pDataDir/routes.json to pService. Raises std::runtime_error when a
// file cannot be read or parsed.
void LoadDemoRoutes(TFakeService &pService, const QString &pDataDir, const tyDemoOptions &pOptions = {});

// pText with every time placeholder expanded against pNow.
QByteArray ExpandTimePlaceholders(const QByteArray &pText, const QDateTime &pNow);

#!/usr/bin/env bash
# Installs what is missing, builds, and starts the workbench on a demo instance:
# the demo service listens on loopback with a certificate authority of its own
# (trusted through SSL_CERT_FILE, and by the web window through an NSS database
# in a throwaway HOME), and the workbench runs with a throwaway settings folder
# that lists two instances on it; its update check and download use the demo
# service and the throwaway Downloads folder. Closing the workbench stops
# the demo service and removes the throwaway folder.
#
#   tools/run.sh            the demo
#   tools/run.sh --keep     the same, keeping the throwaway folder (its path is printed)
#   tools/run.sh --tickets-auto
#                           the unattended late-tickets mail of Demo.tkt, then
#                           prints the message the demo SMTP server received
#   tools/run.sh --sapdeck  the SAP control console on a demo SAP start service
#                           (instance 00: HTTP on 50013, HTTPS on 50014)
#   tools/run.sh --emv      the maintenance-window tool with an end-user key of the demo
#   tools/run.sh --collector  the information collector on the demo service and demo SAP
#                           start services (instances 00 to 03 on 500x13 and 500x14), with a
#                           collector workbook in the throwaway Documents folder
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

# The unattended mail needs no screen.
if [ "${1:-}" = "--tickets-auto" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi

# The programs open windows: without a display Qt would only abort with a cryptic message.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
    echo "The demos open windows to work in: start it from a desktop session, or over ssh -X." >&2
    echo "To check only that it builds and starts, in a virtual X server nobody sees (Ctrl-C ends it" >&2
    echo "and cleans up):" >&2
    echo "    $root/tools/install-deps.sh && xvfb-run -a $root/tools/run.sh $*" >&2
    exit 1
fi

# A program started in the background here ignores Ctrl-C: the script's own trap
# stops it, then the demo services, and says so (instead of the program dying on
# its own with a display error when a virtual X server goes first).
gui_pid=""
run_gui() {
    "$@" &
    gui_pid=$!
    wait "$gui_pid"
}
stop_gui() {
    if [ -n "$gui_pid" ] && kill -0 "$gui_pid" 2>/dev/null; then
        kill "$gui_pid" 2>/dev/null || true
        wait "$gui_pid" 2>/dev/null || true
    fi
}
interrupted() {
    echo "run.sh: Ctrl-C: stopping the program and the demo services, removing the throwaway folder" >&2
    exit 130
}

if [ "${1:-}" = "--sapdeck" ]; then
    shift
    "$root/tools/install-deps.sh"
    BUILD_DIR="$build" "$root/tools/build.sh" --target zdkSapDeck zdkDemoSapControl
    work="$(mktemp -d "${TMPDIR:-/tmp}/zdk-sapdeck.XXXXXX")"
    sap_pid=""
    stop_sap() {
        stop_gui
        if [ -n "$sap_pid" ] && kill -0 "$sap_pid" 2>/dev/null; then
            kill "$sap_pid" 2>/dev/null || true
            wait "$sap_pid" 2>/dev/null || true
        fi
        rm -rf "$work"
    }
    trap stop_sap EXIT
    trap interrupted INT TERM
    # Qt's runtime folder: private, like the other throwaway folders.
    mkdir -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR="$work/runtime"
    "$build/tools/zdkDemoSapControl" --state-dir "$work/state" >"$work/sap.log" 2>&1 &
    sap_pid=$!
    for _ in $(seq 1 300); do
        grep -q '^listening on' "$work/sap.log" && break
        if ! kill -0 "$sap_pid" 2>/dev/null; then
            cat "$work/sap.log" >&2
            echo "run.sh: the demo SAP start service did not start (are 50013 and 50014 free?)" >&2
            exit 1
        fi
        sleep 0.1
    done
    grep -v '^trust:' "$work/sap.log"
    echo "Console: leave Hostname empty, Inst. Number 00; the account above serves the protected methods."
    export SSL_CERT_FILE="$work/state/ca.pem"
    set +e
    run_gui "$build/sapdeck/zdkSapDeck" "$@"
    rc=$?
    set -e
    exit "$rc"
fi

tickets_auto=0
if [ "${1:-}" = "--tickets-auto" ]; then
    tickets_auto=1
    shift
fi
emv=0
if [ "${1:-}" = "--emv" ]; then
    emv=1
    shift
fi
keep=0
collector=0
if [ "${1:-}" = "--keep" ]; then
    keep=1
    shift
fi
if [ "${1:-}" = "--collector" ]; then
    collector=1
    shift
fi

"$root/tools/install-deps.sh"
if [ "$collector" = 1 ]; then
    BUILD_DIR="$build" "$root/tools/build.sh" --target zdkTessaroITSM zdkTessaroITSM_GetMoreInfos zdkDemoService \
        zdkDemoSapControl
else
    BUILD_DIR="$build" "$root/tools/build.sh" --target zdkTessaroITSM zdkDemoService zdkSampleWorkbooks
fi
[ "$emv" = 0 ] || BUILD_DIR="$build" "$root/tools/build.sh" --target zdkTessaroITSM_EMV

work="$(mktemp -d "${TMPDIR:-/tmp}/zdk-demo.XXXXXX")"
demo_pid=""
smtp_pid=""
sap_pid=""
cleanup() {
    stop_gui
    for pid in "$sap_pid" "$smtp_pid" "$demo_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    if [ "$keep" = 1 ]; then
        echo "demo files kept in $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap interrupted INT TERM

# ---- the demo service ---------------------------------------------------------
"$build/tools/zdkDemoService" --port 0 --state-dir "$work/state" >"$work/demo.log" 2>&1 &
demo_pid=$!
port=""
for _ in $(seq 1 300); do
    port="$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$work/demo.log" | head -n 1)"
    [ -n "$port" ] && break
    if ! kill -0 "$demo_pid" 2>/dev/null; then
        cat "$work/demo.log" >&2
        echo "run.sh: the demo service did not start" >&2
        exit 1
    fi
    sleep 0.1
done
if [ -z "$port" ]; then
    echo "run.sh: the demo service did not answer in time" >&2
    exit 1
fi
echo "demo service on https://127.0.0.1:$port"

# ---- a throwaway settings folder configured for it -----------------------------
export XDG_CONFIG_HOME="$work/config"
export XDG_DATA_HOME="$work/data"
export XDG_STATE_HOME="$work/state-home"
export XDG_CACHE_HOME="$work/cache"
# Qt's runtime folder must belong to the user alone (0700).
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export SSL_CERT_FILE="$work/state/ca.pem"
mkdir -p "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$work/Documents"
settings="$XDG_CONFIG_HOME/Zendrak/zdkTessaroITSM"
mkdir -p -m 700 "$XDG_CONFIG_HOME" "$XDG_CONFIG_HOME/Zendrak" "$settings"
# Documents (exports, SQL log) and downloads go to the throwaway folder as well.
mkdir -p "$work/Downloads"
export XDG_DOWNLOAD_DIR="$work/Downloads"
printf 'XDG_DOCUMENTS_DIR="%s"\nXDG_DOWNLOAD_DIR="%s"\n' "$work/Documents" "$work/Downloads" \
    >"$XDG_CONFIG_HOME/user-dirs.dirs"
# The working folder (key DocsPath, unset here): where the workbench saves and its dialogs open.
docs="$work/Documents/Zendrak/zdkTessaroITSM"
mkdir -p "$docs"

# The embedded browser trusts certificates through an NSS database in HOME, not
# SSL_CERT_FILE: a throwaway HOME whose database trusts the demo CA. The X
# server's cookie stays where it is.
if [ -z "${XAUTHORITY:-}" ] && [ -f "${HOME:-}/.Xauthority" ]; then
    export XAUTHORITY="$HOME/.Xauthority"
fi
export HOME="$work/home"
mkdir -p -m 700 "$HOME" "$HOME/.pki" "$HOME/.pki/nssdb"
if command -v certutil >/dev/null 2>&1; then
    certutil -N -d "sql:$HOME/.pki/nssdb" --empty-password
    certutil -A -d "sql:$HOME/.pki/nssdb" -n "zdk-demo-ca" -t "C,," -i "$work/state/ca.pem"
else
    echo "run.sh: certutil (libnss3-tools) is missing: the web window will refuse the demo's certificate" >&2
fi

# The passphrase of the stored-secret cipher, as the workbench would make it:
# 1500 random characters with codes 32 to 255, readable by the user only.
umask 077
{ LC_ALL=C tr -dc '\040-\377' </dev/urandom || true; } | head -c 1500 >"$settings/TessaroITSM.passphrase"

# One secret enciphered the way the programs store it: two-key triple DES in
# 64-bit CFB, key = first 16 bytes of SHA-1 of the passphrase, 8-byte IV first,
# Base64 of that, Base64 once more.
encipher() {
    local key iv
    key="$(openssl dgst -sha1 -binary "$settings/TessaroITSM.passphrase" | od -An -tx1 | tr -d ' \n' | cut -c1-32)"
    iv="$(openssl rand -hex 8)"
    { printf "$(printf '%s' "$iv" | sed 's/../\\x&/g')"
      printf '%s' "$1" | openssl enc -des-ede-cfb -nosalt -K "$key" -iv "$iv"
    } | base64 -w0 | base64 -w0
}

cat >"$settings/TessaroITSM.ini" <<EOF
[Rendal]
Theme=Fusion
UpdateURL=https://127.0.0.1:$port/files/

[TessaroITSM]
Nb=2
Guid00=5D7C1E8A-3B2F-4C61-9A0E-7E4D2B6F1A01
DisplayName00=Demo (127.0.0.1:$port)
SaaS00=0
Instance00=127.0.0.1:$port
ClientID00=demo-admin
ClientSecret00=$(encipher 'demo-admin-secret')
Guid01=5D7C1E8A-3B2F-4C61-9A0E-7E4D2B6F1A02
DisplayName01=Demo, read-only client
SaaS01=0
Instance01=127.0.0.1:$port
ClientID01=demo-reader
ClientSecret01=$(encipher 'demo-reader-secret')
ActiveInstance=0
EOF

# Favourite organisations of the demo instance (its id is DEMO01).
cat >"$settings/demo01.ini" <<'EOF'
[FavOrganizations]
Nb=3
O000_Id=1
O000_Name=Helvetia Logistique SA
O001_Id=2
O001_Name=Banque Cantonale du Léman
O002_Id=4
O002_Name=Nordwind Energie GmbH
EOF
# Its environments: every one the demo data uses (tools/demo-data/environments.ini, written by
# generate.py). Switching to the instance reads their names from the store's table and their
# colours from the settings file, and falls back to a built-in list only when the table is empty.
cat "$root/tools/demo-data/environments.ini" >>"$settings/demo01.ini"
/usr/bin/python3 - "$root/tools/demo-data/environments.ini" "$settings/demo01.sqlite" <<'PY'
import configparser, sqlite3, sys
ini = configparser.ConfigParser(interpolation=None)
ini.optionxform = str
ini.read(sys.argv[1], encoding="utf-8")
env = ini["Environments"]
db = sqlite3.connect(sys.argv[2])
db.execute('CREATE TABLE IF NOT EXISTS "Environment" ("Id" INTEGER, "Name" TEXT, PRIMARY KEY ("Id"))')
db.executemany("INSERT OR REPLACE INTO Environment (Id, Name) VALUES (?, ?)",
               [(i, env["EnvNam%02d" % i]) for i in range(int(env["Nb"]))])
db.commit()
db.close()
PY
chmod 600 "$settings/demo01.sqlite"

# ---- late tickets: an SMTP server that keeps what it receives, and Demo.tkt in the working folder,
# where the Open dialog of the late-tickets window starts ------------------------------------------
mkdir -p "$work/mail"
/usr/bin/python3 "$root/tests/fakes/smtp/smtp_sink.py" --mode plain --out "$work/mail" >"$work/smtp.log" 2>&1 &
smtp_pid=$!
smtp_port=""
for _ in $(seq 1 100); do
    smtp_port="$(sed -n 's/^port \([0-9][0-9]*\)$/\1/p' "$work/smtp.log" | head -n 1)"
    [ -n "$smtp_port" ] && break
    sleep 0.1
done
if [ -z "$smtp_port" ]; then
    cat "$work/smtp.log" >&2
    echo "run.sh: the demo SMTP server did not start" >&2
    exit 1
fi
sed -e "s|@PORT@|$port|g" -e "s|@SMTP_PORT@|$smtp_port|g" -e "s|@CLIENT_SECRET@|$(encipher 'demo-admin-secret')|" \
    "$root/tools/demo-data/Demo.tkt" >"$docs/Demo.tkt"
echo "demo SMTP server on 127.0.0.1:$smtp_port; mail received goes to $work/mail"
umask 022

# The embedded browser (late-tickets preview) has no sandbox for root.
if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

if [ "$tickets_auto" = 1 ]; then
    set +e
    run_gui "$build/app/zdkTessaroITSM" "$docs/Demo.tkt"
    rc=$?
    set -e
    sleep 0.5
    for mail in "$work/mail"/*.eml; do
        [ -e "$mail" ] || continue
        echo "==== received: $mail"
        cat "$mail"
    done
    exit "$rc"
fi

# ---- the maintenance-window tool: an end-user key (eight enciphered lines, CR LF) -----
if [ "$emv" = 1 ]; then
    for value in 0 "127.0.0.1:$port" demo-admin demo-admin-secret "" "" 00124 "  Claire.Dubois@client-demo.example"; do
        # A blank value is an empty line, as the workbench writes it.
        printf '%s\r\n' "$([ -z "$value" ] || encipher "$value")"
    done >"$work/claire.key"
    chmod 600 "$work/claire.key"
    # The installation's vault table (10,198 Latin-1 bytes, CR LF counted), from which the tool
    # makes each user's vault passphrase: a throwaway one, where the tool looks by default.
    python3 - "$settings/TessaroITSM.vaulttable" <<'PY'
import os, secrets, sys
alphabet = bytes(range(0x21, 0x7F)) + bytes(range(0xA1, 0x100))
table = bytes(b"\r\n"[i % 100 - 98] if i % 100 >= 98 else secrets.choice(alphabet) for i in range(10198))
fd = os.open(sys.argv[1], os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
os.write(fd, table)
os.close(fd)
PY
    # The demo service keeps the password set at the first start: a later start asks for it.
    while :; do
        set +e
        run_gui "$build/mwtool/zdkTessaroITSM_EMV" "$work/claire.key" "$@"
        rc=$?
        set -e
        [ -t 0 ] || break
        read -r -p "Start the tool again, on the same demo service? [y/N] " again || break
        case "$again" in y | Y | yes) ;; *) break ;; esac
    done
    exit "$rc"
fi

# ---- the information collector -----------------------------------------------------
if [ "$collector" = 1 ]; then
    # The account of the protected web methods: the demo vault's entry, so the two agree.
    python3 - "$root/tools/demo-data/secured-data.json" >"$work/sap-account" <<'PY'
import json, sys
entry = next(e for e in json.load(open(sys.argv[1], encoding="utf-8")) if e["id"] == 60901)
print(entry["username"]); print(entry["secret"])
PY
    chmod 600 "$work/sap-account"
    "$build/tools/zdkDemoSapControl" --ca-dir "$work/state" --instances 00,01,02,03 \
        --account-file "$work/sap-account" >"$work/sap.log" 2>&1 &
    sap_pid=$!
    for _ in $(seq 1 300); do
        grep -q '^listening on' "$work/sap.log" && break
        if ! kill -0 "$sap_pid" 2>/dev/null; then
            cat "$work/sap.log" >&2
            echo "run.sh: the demo SAP start services did not start (are 50013 to 50314 free?)" >&2
            exit 1
        fi
        sleep 0.1
    done
    grep -v '^trust:' "$work/sap.log"
    # The workbench first: its wizard writes the collector workbook; then the collector reads it,
    # both on the same throwaway settings and passphrase.
    echo "Workbench: Database tab, Import (API) > Select objects: Infra, All, Import; then Get more informations:"
    echo "Helvetia Logistique SA, the clt-hana-01 databases and SAP JVP Collector demo, account demoadm; Save"
    echo "(the dialog opens in $docs/) and close the workbench."
    set +e
    run_gui "$build/app/zdkTessaroITSM"
    echo "Collector: Open (the dialog opens in $docs/) GetMoreInfos_Helvetia_Logistique_SA.xlsx, Proceed, Save."
    run_gui "$build/collector/zdkTessaroITSM_GetMoreInfos" "$@"
    rc=$?
    set -e
    exit "$rc"
fi

# ---- the workbench ----------------------------------------------------------------
# Sample workbooks for Checks > Open and Database > Import, with their layouts registered.
if [ -x "$build/tools/zdkSampleWorkbooks" ]; then
    "$build/tools/zdkSampleWorkbooks"
fi
# The browser engine's sandbox refuses to start for root (a fresh container).
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
set +e
run_gui "$build/app/zdkTessaroITSM" "$@"
rc=$?
set -e
exit "$rc"

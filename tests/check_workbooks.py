#!/usr/bin/python3
"""Opens every workbook the tests wrote (the folder given, filled by
KeepWorkbooks.cpp) with two other programs: openpyxl reads every cell of every
sheet with its warnings taken as errors, and LibreOffice converts each file
headless in one call. Exit 0 when every file opens cleanly in both, 1 with the
faults listed, 77 (skipped) when openpyxl or LibreOffice is not installed or
no test wrote a workbook."""
import concurrent.futures
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import warnings

SKIP = 77


def read_with_openpyxl(openpyxl, files):
    # A file openpyxl leaves open after refusing it is no fault of the workbook.
    warnings.filterwarnings("ignore", category=ResourceWarning)
    faults = []
    for f in files:
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("error")
                warnings.simplefilter("ignore", ResourceWarning)
                book = openpyxl.load_workbook(f)
                for sheet in book.worksheets:
                    for row in sheet.iter_rows():
                        for cell in row:
                            cell.value
        except Exception as e:
            faults.append("openpyxl: %s: %s: %s" % (os.path.basename(f), type(e).__name__, e))
    return faults


def convert(soffice, files, folder):
    out = os.path.join(folder, "out")
    # A profile of its own: another LibreOffice running on the machine is not disturbed.
    run = subprocess.run([soffice, "-env:UserInstallation=file://" + os.path.join(folder, "profile"),
                          "--headless", "--norestore", "--convert-to", "ods", "--outdir", out] + files,
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=800)
    faults = []
    for line in run.stdout.splitlines():
        # Java is not installed and not needed to read a workbook.
        if line.strip() and not line.startswith("convert ") and "javaldx" not in line:
            faults.append("LibreOffice: " + line)
    if run.returncode != 0:
        faults.append("LibreOffice ended with code %d" % run.returncode)
    for f in files:
        converted = os.path.join(out, os.path.splitext(os.path.basename(f))[0] + ".ods")
        if not os.path.isfile(converted) or os.path.getsize(converted) == 0:
            faults.append("LibreOffice: %s: not converted" % os.path.basename(f))
    return faults


def main():
    folder = sys.argv[1]
    files = sorted(glob.glob(os.path.join(folder, "*.xlsx")))
    try:
        import openpyxl
    except ImportError:
        print("openpyxl is not installed (python3-openpyxl)")
        return SKIP
    soffice = shutil.which("soffice")
    if not soffice:
        print("LibreOffice is not installed (libreoffice-calc-nogui)")
        return SKIP
    if not files:
        print("no test wrote a workbook into " + folder)
        return SKIP

    # LibreOffice converts the files in a few batches side by side, each with a
    # profile of its own, while openpyxl reads them here: the check runs alone
    # at the end of the test run, so one batch at a time would leave the cores idle.
    batches = max(1, min(4, len(os.sched_getaffinity(0)), len(files)))
    faults = []
    with tempfile.TemporaryDirectory() as tmp, concurrent.futures.ThreadPoolExecutor(batches) as pool:
        converts = [pool.submit(convert, soffice, files[i::batches], os.path.join(tmp, str(i)))
                    for i in range(batches)]
        faults += read_with_openpyxl(openpyxl, files)
        for c in converts:
            faults += c.result()

    print("%d workbooks opened by openpyxl and LibreOffice" % len(files))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


sys.exit(main())

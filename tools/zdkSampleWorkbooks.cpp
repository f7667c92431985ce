// Writes the demo's sample workbooks into the Documents folder and registers
// their service layouts in the settings folder's WorkbookLayouts.txt, so that
// Checks > Open and Database > Import have something to read:
//   checks_demo.xlsx                      a check tree of three levels
//   infrastructure_nodes_server_demo.xlsx servers with disks and configuration
//   GetMoreInfos_Demo_Result.xlsx         a collector result workbook
// The service's own header texts are not ours to copy: the demo sheets carry
// the store's column names as headers, as a newly registered template would.
#include "core/dTessaroITSM.h"
#include "platform/GridSheet.h"
#include "platform/KnownFolders.h"
#include "platform/XlsxWriter.h"
#include "store/dTessaroITSM_XlsLayouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The position of an organisation picks the letter in its server names. Checks and Servers both
// build names from this list with the same formula, so a fourth entry would add srv-d01 to srv-d04
// to both workbooks.
const QStringList kOrganizations = {u"Helvetia Logistique SA"_s, u"Banque Cantonale du Léman"_s,
                                    u"Nordwind Energie GmbH"_s};

// Writes the cells from column 0 onwards. An empty string is skipped rather than written, so text
// already in that cell stays.
void Put(TGridSheet &pSheet, int pRow, const QStringList &pCells)
{
    // The sheet only grows here: row 2 on a sheet of two rows makes it three, while a lower row
    // leaves the count alone.
    if (pSheet.rowCount() <= pRow)
        pSheet.setRowCount(pRow + 1);
    // Cells beyond the column count are dropped without an error, so setColCount has to come
    // before the first Put on a sheet.
    for (int c = 0; c < pCells.size() && c < pSheet.colCount(); ++c)
        if (!pCells[c].isEmpty())
            pSheet.setText(c, pRow, pCells[c]);
}

// A service sheet: the header from the importer's map, registered under the sheet's name.
TGridSheet *ServiceSheet(TGridWorkbook &pBook, const QString &pName, const QString &pImporter, int pCols,
                         QStringList &pLayouts)
{
    // Servers holds three of these pointers at once and writes through them in turn, so a later
    // addSheet must leave the earlier sheets where they are.
    TGridSheet *s = pBook.addSheet(pName);
    s->setColCount(pCols);
    const QStringList lHeader = XlsLayoutHeader(pImporter, pCols);
    Put(*s, 0, lHeader);
    // The fingerprint is taken from the very name and header put on the sheet, so the two must not
    // drift apart. The line is fingerprint, tab, importer; Register splits it at that tab.
    pLayouts << TTessaroITSM::Xls_Fingerprint(pName, lHeader, {}, false) + u'\t' + pImporter;
    return s;
}

// Each of the twelve servers gets one root check, five children and four grandchildren per child:
// 26 rows, so 312 in all, with ids 1001 to 1312.
void Checks(const QString &pFile, QStringList &pLayouts)
{
    TGridWorkbook lBook;
    TGridSheet *s = ServiceSheet(lBook, u"Monitoring checks"_s, u"XLS_Import_50_Checks_2025_9"_s, 31, pLayouts);
    int lRow = 1;
    int lId = 1000;
    const QStringList lTypes = {u"Ping"_s, u"CPU load"_s, u"Disk space"_s, u"HTTP"_s, u"Service"_s};
    const QStringList lSeverity = {u"Very high"_s, u"High"_s, u"Medium"_s, u"Low"_s, u"Information"_s};
    // A parent of 0 means a root and leaves that cell empty. Levels come in as 0 to 2 and are
    // written as 1 to 3. Type and severity share the index pKind % 5, so a given type always comes
    // with the same severity.
    const auto lCheck = [&](int pId, int pParent, int pLevel, const QString &pOrg, const QString &pNode, int pKind) {
        QStringList r(31, QString());
        r[0] = QString::number(pId);
        r[1] = pParent ? QString::number(pParent) : QString();
        r[2] = pLevel ? u"Execute on parent success"_s : QString();
        // pKind runs from 0 to 8, so only 6 gives an inactive check. Among the grandchildren c + g
        // + 1 is 6 for c=2 g=3, c=3 g=2 and c=4 g=1: three per server.
        r[3] = pKind % 7 == 6 ? u"Inactif"_s : u"Actif"_s;
        r[4] = QString::number(pLevel + 1);
        r[5] = pOrg;
        r[6] = u"Production"_s;
        r[7] = u"Server"_s;
        r[8] = pNode;
        r[9] = u"Active"_s;
        r[10] = lTypes[pKind % lTypes.size()];
        r[11] = u"%1 on %2"_s.arg(lTypes[pKind % lTypes.size()], pNode);
        r[13] = pLevel ? u"Follow parent schedule"_s : u"Every 5 minutes"_s;
        r[16] = u"%1 failed"_s.arg(lTypes[pKind % lTypes.size()]);
        r[17] = lSeverity[pKind % lSeverity.size()];
        r[18] = u"Ops"_s;
        r[26] = u"Engine 1"_s;
        r[27] = u"OK"_s;
        Put(*s, lRow++, r);
    };
    for (int o = 0; o < kOrganizations.size(); ++o)
        for (int n = 1; n <= 4; ++n) {
            // Organisation 0 with n = 1 gives srv-a01; the number is padded to two digits.
            const QString lNode = u"srv-%1%2"_s.arg(QChar(u'a' + o)).arg(n, 2, 10, QChar(u'0'));
            // The id is kept because lId moves on while the children are numbered. The first root
            // is 1001, its first child 1002 with grandchildren 1003 to 1006, and the next child
            // 1007.
            const int lRoot = ++lId;
            lCheck(lRoot, 0, 0, kOrganizations[o], lNode, n);
            for (int c = 0; c < 5; ++c) {
                const int lChild = ++lId;
                lCheck(lChild, lRoot, 1, kOrganizations[o], lNode, c);
                // The offsets 1 to 4 give the grandchildren the four types other than their
                // parent's: below c = 4 the kinds are 5 to 8, which wrap to types 0 to 3.
                for (int g = 0; g < 4; ++g)
                    lCheck(++lId, lChild, 2, kOrganizations[o], lNode, c + g + 1);
            }
        }
    XlsxWriteWorkbook(lBook, pFile);
}

// Each server fills one row of the first sheet, two of the disks and one of the configuration,
// tied together by organisation and server name.
void Servers(const QString &pFile, QStringList &pLayouts)
{
    TGridWorkbook lBook;
    TGridSheet *lServers = ServiceSheet(lBook, u"Servers"_s, u"XLS_Import_00_Server_Servers_2025_9"_s, 35, pLayouts);
    TGridSheet *lDisks =
        ServiceSheet(lBook, u"Logical disks"_s, u"XLS_Import_08_Server_LogicalDisks_2025_9"_s, 11, pLayouts);
    TGridSheet *lConfig =
        ServiceSheet(lBook, u"Configuration"_s, u"XLS_Import_10_Server_Configuration_2025_9"_s, 26, pLayouts);
    int lRow = 1;
    for (int o = 0; o < kOrganizations.size(); ++o)
        for (int n = 1; n <= 4; ++n, ++lRow) {
            // lRow advances with n but is not reset per organisation, so it runs from 1 to 12 and
            // the ids below from SRV-101 to SRV-112.
            const QString lName = u"srv-%1%2"_s.arg(QChar(u'a' + o)).arg(n, 2, 10, QChar(u'0'));
            QStringList r(35, QString());
            r[0] = u"SRV-%1"_s.arg(100 + lRow);
            r[1] = kOrganizations[o];
            r[2] = u"Production"_s;
            r[3] = lName;
            r[4] = u"Application server %1"_s.arg(n);
            r[5] = u"Server"_s;
            r[6] = n % 2 ? u"Virtual"_s : u"Physical"_s;
            r[7] = u"Active"_s;
            r[8] = n % 2 ? u"Prod, SAP"_s : u"Prod"_s;
            r[10] = u"SUSE Linux Enterprise Server 15"_s;
            r[15] = u"2600"_s;
            r[16] = QString::number(4 * n);
            r[17] = QString::number(16 * n);
            r[18] = u"512"_s;
            r[30] = u"DC Genève"_s;
            r[31] = u"2/4"_s;
            r[32] = u"1/2"_s;
            r[33] = u"2/2"_s;
            r[34] = u""_s;
            Put(*lServers, lRow, r);
            // rowCount is the first row past the end, so Put appends. The figures must stay
            // consistent: 40 GB and 60 GB make up the 100 GB, and 40 and 60 are their percentages.
            Put(*lDisks, lDisks->rowCount(),
                {kOrganizations[o], u"Production"_s, lName, u"/"_s, u"/dev/sda1"_s, u"xfs"_s, u"100 GB"_s, u"40 GB"_s,
                 u"40"_s, u"60 GB"_s, u"60"_s});
            Put(*lDisks, lDisks->rowCount(),
                {kOrganizations[o], u"Production"_s, lName, u"/hana/data"_s, u"/dev/sdb1"_s, u"xfs"_s, u"1 TB"_s,
                 u"300 GB"_s, u"30"_s, u"700 GB"_s, u"70"_s});
            QStringList c(26, QString());
            c[0] = kOrganizations[o];
            c[1] = u"Production"_s;
            c[2] = lName;
            c[3] = u"Yes"_s;
            c[4] = n % 2 ? u"Yes"_s : u"No"_s;
            c[5] = u"Yes"_s;
            c[6] = u"Engine 1"_s;
            c[7] = lName + u".demo.local"_s;
            c[15] = u"30"_s;
            c[16] = u"22"_s;
            c[24] = u"25"_s;
            c[25] = u"21"_s;
            Put(*lConfig, lConfig->rowCount(), c);
        }
    XlsxWriteWorkbook(lBook, pFile);
}

// Takes no layout list, unlike the two functions above, so nothing from this workbook is
// registered.
void CollectorResult(const QString &pFile)
{
    TGridWorkbook lBook;
    TGridSheet *lSettings = lBook.addSheet(u"TessaroITSM"_s);
    lSettings->setColCount(2);
    // Two heading rows plus the eight names below, in rows 2 to 9.
    lSettings->setRowCount(10);
    Put(*lSettings, 0, {u"Variable"_s, u"Value"_s});
    // Column, row, width, height: each heading spans rows 0 and 1, which is why the names start at
    // row 2.
    lSettings->mergeCells(0, 0, 1, 2);
    lSettings->mergeCells(1, 0, 1, 2);
    int lRow = 2;
    for (const QString &n : {u"Guid"_s, u"DisplayName"_s, u"SaaS"_s, u"Instance"_s, u"ClientID"_s, u"ClientSecret"_s,
                             u"Username"_s, u"Password"_s})
        Put(*lSettings, lRow++, {n}); // no value: the demo carries no secret, enciphered or not

    TGridSheet *lRequest = lBook.addSheet(u"GetMoreInfos"_s);
    lRequest->setColCount(9);
    lRequest->setRowCount(2);
    Put(*lRequest, 0,
        {u"UUID"_s, u"Description"_s, u"Hostname"_s, u"Inst#"_s, u"SIDADM"_s, u"ABAP"_s, u"JAVA"_s, u"Result"_s,
         u"Remarks"_s});
    Put(*lRequest, 1, {u""_s, u""_s, u""_s, u""_s, u""_s, u"SIDADM"_s, u"SIDADM"_s});
    // Columns 5 and 6 are left out because ABAP and JAVA carry their own SIDADM heading in row 1;
    // merging them would cover it.
    for (int c : {0, 1, 2, 3, 4, 7, 8})
        lRequest->mergeCells(c, 0, 1, 2);
    Put(*lRequest, 2,
        {u"DTB-3"_s, u"HDB Production"_s, u"hana01"_s, u"00"_s, u"12"_s, u""_s, u""_s, u"Information"_s,
         u"3 properties read"_s});
    // Hosts and instance numbers pair up line by line: sapprd01 with 00, sapprd02 with 01. The
    // instance list below repeats these pairs under the same UUID.
    Put(*lRequest, 3,
        {u"SAP-1"_s, u"ERP Production"_s, u"sapprd01\nsapprd02"_s, u"00\n01"_s, u""_s, u"15"_s, u""_s, u"Low"_s,
         u"2 instances answered"_s});

    TGridSheet *lProps = lBook.addSheet(u"GetInstanceProperties"_s);
    lProps->setColCount(5);
    Put(*lProps, 0, {u"UUID"_s, u"id"_s, u"Property"_s, u"Type"_s, u"Value"_s});
    Put(*lProps, 1, {u"DTB-3"_s, u""_s, u"SAPSYSTEMNAME"_s, u"Attribute"_s, u"HDB"_s});
    Put(*lProps, 2, {u"SAP-1"_s, u"1"_s, u"SAPSYSTEMNAME"_s, u"Attribute"_s, u"PRD"_s});

    TGridSheet *lList = lBook.addSheet(u"GetSystemInstanceList"_s);
    lList->setColCount(9);
    Put(*lList, 0,
        {u"UUID"_s, u"id"_s, u"Hostname"_s, u"InstanceNr"_s, u"http Port"_s, u"https Port"_s, u"Start Priority"_s,
         u"Features"_s, u"Dispstatus"_s});
    // The ports follow from the instance number as 5NN13 and 5NN14: instance 0 has 50013 and
    // 50014, instance 1 has 50113 and 50114.
    Put(*lList, 1,
        {u"SAP-1"_s, u"1"_s, u"sapprd01"_s, u"0"_s, u"50013"_s, u"50014"_s, u"1"_s, u"MESSAGESERVER|ENQUE"_s,
         u"SAPControl-GREEN"_s});
    Put(*lList, 2,
        {u"SAP-1"_s, u"1"_s, u"sapprd02"_s, u"1"_s, u"50113"_s, u"50114"_s, u"3"_s, u"ABAP|GATEWAY|ICMAN|IGS"_s,
         u"SAPControl-GREEN"_s});

    // The work-process table as the collector writes it: no importer reads it.
    TGridSheet *lWp = lBook.addSheet(u"ABAPGetSystemWPTable"_s);
    lWp->setColCount(18);
    Put(*lWp, 0,
        {u"UUID"_s, u"id"_s, u"Instance"_s, u"No"_s, u"Type"_s, u"Pid"_s, u"Status"_s, u"Reason"_s, u"Start"_s,
         u"Err"_s, u"Sem"_s, u"Cpu"_s, u"Time"_s, u"Program"_s, u"Client"_s, u"User"_s, u"Action"_s, u"Table"_s});
    XlsxWriteWorkbook(lBook, pFile);
}

// Adds the layouts the file lacks, keeping what is there.
void Register(const QStringList &pLayouts)
{
    QFile f(TTessaroITSM::Xls_LayoutsFile());
    QString lText;
    if (f.open(QIODevice::ReadOnly))
        lText = QString::fromUtf8(f.readAll());
    // The same QFile is opened again for writing below, which fails while it is still open.
    f.close();
    if (lText.isEmpty())
        lText = u"# fingerprint<TAB>importer: sheet layouts the workbook import does not know by itself\n"_s;
    // Only the part before the tab is looked up, so a fingerprint already listed keeps its
    // importer, and a second run adds nothing.
    for (const QString &l : pLayouts)
        if (!lText.contains(l.section(u'\t', 0, 0)))
            lText += l + u'\n';
    // Truncating loses no entries that were read, since lText holds the old text followed by the
    // new lines.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(lText.toUtf8()) < 0)
        throw EFileError(u"Cannot write \"%1\""_s.arg(f.fileName()));
    f.close();
    KnownFolders::makePrivate(f.fileName());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        // File names are appended directly, so the folder has to end with a separator.
        const QString lDocs = KnownFolders::documentsFolder();
        QDir().mkpath(lDocs);
        QStringList lLayouts;
        Checks(lDocs + u"checks_demo.xlsx"_s, lLayouts);
        Servers(lDocs + u"infrastructure_nodes_server_demo.xlsx"_s, lLayouts);
        CollectorResult(lDocs + u"GetMoreInfos_Demo_Result.xlsx"_s);
        // Comes last because the calls above fill lLayouts, one line from Checks and three from
        // Servers; an exception while writing a workbook leaves the layouts file untouched.
        Register(lLayouts);
        QTextStream(stdout) << "sample workbooks in " << lDocs << "\n";
        return 0;
    } catch (const EZdkError &e) {
        QTextStream(stderr) << "zdkSampleWorkbooks: " << e.message() << "\n";
        return 1;
    }
}

// The wire model and its XML form; requests and fixture answers travel through the fake server.
#include "FakeSapControl.h"
#include "XmlCanonical.h"
#include "platform/Exceptions.h"
#include "sapcontrol/SAPControl.h"

#include <QFile>
#include <QTest>

#include <functional>

using namespace SAPControl;

namespace {
// A fixture that cannot be opened ends the whole run through qFatal, since a missing file is a
// setup error and an empty array would only give a misleading comparison later.
QByteArray ReadFixture(const QString &pRelative)
{
    QFile file(QStringLiteral(ZDK_TEST_DATA "/sapcontrol/") + pRelative);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(pRelative));
    return file.readAll();
}

// An answer envelope around one body element, as the service sends it.
QByteArray Envelope(const QByteArray &pBody)
{
    // The body goes in exactly as given, without escaping or checking. The tests for unreadable
    // answers rely on this to pass in unclosed or wrong elements. Both prefixes are declared here,
    // so the bodies can use SOAP-ENV and SAPControl freely.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:SAPControl=\"urn:SAPControl\"><SOAP-ENV:Body>" +
           pBody + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Parses the envelope as an answer of class R and hands ownership to the caller. ReadSoapResponse
// reports bad input and SOAP faults with ESOAPError, which passes through to the test.
template <class R> std::unique_ptr<R> Read(const QByteArray &pXml)
{
    std::unique_ptr<TRemotable> answer = ReadSoapResponse(pXml, R::ClassInfo());
    // The cast is not checked at run time. It holds because the object was read with the class
    // information of the same R.
    return std::unique_ptr<R>(static_cast<R *>(answer.release()));
}

// One call through the credential transport, straight to the fake's endpoint.
std::unique_ptr<TRemotable> CallFake(const TFakeSapControlServer &pServer, const TRemotable &pRequest)
{
    // The request's class name serves as the operation name; the operations test checks that the
    // two agree for every registered operation. The operation in turn supplies the class the
    // answer is read into.
    const TOperationInfo *op = Registry().findOperation(pRequest.classInfo().Name);
    if (!op)
        qFatal("no operation %s", qPrintable(pRequest.classInfo().Name));
    // A new transport for each call keeps address and credentials from carrying over between
    // tests.
    TMyRIO rio;
    rio.URL = pServer.endpoint();
    rio.MyUsername = QStringLiteral("tstadm");
    rio.MyPassword = QStringLiteral("Secret1!");
    return rio.Invoke(pRequest, *op->Response);
}
} // namespace

// Checks the model from three sides: the registry tables are compared with fixed counts and names,
// requests are sent to the fake server and compared with golden files, and answers are read either
// from that server or from envelopes written in the test. The data functions supply rows to the
// test of the same name. One server serves the whole run, so a test that looks at recorded
// requests has to clear them first.
class TestSapControlModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void counts();
    void operations();
    void wireNames_data();
    void wireNames();
    void enumerations();
    void requestGolden_data();
    void requestGolden();
    void readOSExecute();
    void readJ2EEComponents();
    void readMissingElements();
    void readItemArray();
    void readEnumerations();
    void readUnreadable_data();
    void readUnreadable();
    void readFault();
    void roundTripNested();
    void address_data();
    void address();

private:
    // The fixture answer of the fake server for the operation, read through the proxy.
    template <class R> std::unique_ptr<R> ReadFakeAnswer(const QString &pOperation);

    // Created once in initTestCase and used by ReadFakeAnswer and requestGolden, which dereference
    // it without a check.
    std::unique_ptr<TFakeSapControlServer> FServer;
};

// Qt Test runs this before the first test function, so the server is in place when the others
// start.
void TestSapControlModel::initTestCase()
{
    FServer = std::make_unique<TFakeSapControlServer>(false);
}

// Sends a request with nothing filled in for the named operation and returns the fake's answer as
// R.
template <class R> std::unique_ptr<R> TestSapControlModel::ReadFakeAnswer(const QString &pOperation)
{
    const TOperationInfo *op = Registry().findOperation(pOperation);
    // Compares the addresses of the class descriptions, not their names. This makes the
    // static_cast below valid: a test that names the wrong answer class for an operation stops
    // here.
    if (!op || op->Response != &R::ClassInfo())
        qFatal("%s does not answer with this class", qPrintable(pOperation));
    std::unique_ptr<TRemotable> answer = CallFake(*FServer, *op->Request->Create());
    return std::unique_ptr<R>(static_cast<R *>(answer.release()));
}

// Pins the size of the registry so that a lost or doubled class, member or enumeration value shows
// up. The numbers support each other: 124 requests, 58 responses, 66 derived responses, 66 member
// classes and 52 records add up to the 366 classes. A change to the model has to update every
// total it touches.
void TestSapControlModel::counts()
{
    const TRegistry &registry = Registry();
    QCOMPARE(int(registry.Classes.size()), 366);

    int requests = 0, emptyRequests = 0, responses = 0, memberClasses = 0, emptyMemberClasses = 0, derived = 0,
        records = 0, literal = 0, owners = 0, external = 0;
    int members = 0, optional = 0, extNames = 0, itemNames = 0, both = 0;
    for (const TClassInfo *c : registry.Classes) {
        switch (c->Kind) {
        case TClassKind::Request:
            ++requests;
            // The bool adds 0 or 1, as do the other conditions summed below.
            emptyRequests += c->OwnMembers.empty();
            break;
        case TClassKind::Response:
            ++responses;
            QVERIFY2(!c->OwnMembers.empty(), qPrintable(c->Name));
            break;
        case TClassKind::MemberClass:
            ++memberClasses;
            emptyMemberClasses += c->OwnMembers.empty();
            break;
        // A derived response adds no members of its own and takes them all from its member class.
        // The member class keeps the derived class's name as its external name, which ties the
        // pair together.
        case TClassKind::DerivedResponse:
            ++derived;
            QVERIFY(c->OwnMembers.empty());
            QVERIFY(c->Base && c->Base->Kind == TClassKind::MemberClass);
            QCOMPARE(c->Base->ExternalName, c->Name);
            break;
        case TClassKind::Record:
            ++records;
            break;
        }
        literal += c->literalParam();
        owners += c->ownsObjects();
        external += !c->ExternalName.isEmpty();
        // Only the members a class declares itself are counted, so inherited ones do not enter the
        // totals twice.
        for (const TMemberInfo &m : c->OwnMembers) {
            ++members;
            optional += m.Optional;
            extNames += m.hasExternalName();
            itemNames += m.hasItemName();
            // Counts members carrying both names, so the total with at least one is 200 + 84 - 8 =
            // 276.
            both += m.hasExternalName() && m.hasItemName();
        }
    }
    QCOMPARE(requests, 124);
    QCOMPARE(emptyRequests, 61);
    QCOMPARE(responses, 58);
    QCOMPARE(derived, 66);
    QCOMPARE(memberClasses, 66);
    QCOMPARE(emptyMemberClasses, 48);
    QCOMPARE(records, 52);
    QCOMPARE(literal, 248);
    QCOMPARE(owners, 55);
    QCOMPARE(external, 66);
    QCOMPARE(members, 774);
    QCOMPARE(optional, 446);
    QCOMPARE(members - optional, 328);
    QCOMPARE(extNames, 200);
    QCOMPARE(itemNames, 84);
    QCOMPARE(both, 8);
    QCOMPARE(extNames + itemNames - both, 276);

    // Of the 57 array types 51 hold records; the other six are of another kind.
    QCOMPARE(int(registry.Arrays.size()), 57);
    int recordArrays = 0;
    for (const TArrayInfo &a : registry.Arrays)
        recordArrays += a.Kind == TMemberKind::RecordArray;
    QCOMPARE(recordArrays, 51);
    QCOMPARE(int(registry.Enums.size()), 10);
    int values = 0;
    for (const TEnumInfo *e : registry.Enums)
        values += e->Values.size();
    QCOMPARE(values, 48);
}

// Checks the link from each operation to its request and answer classes. The 124 answers fit the
// class counts, 58 plain and 66 derived responses.
void TestSapControlModel::operations()
{
    const TRegistry &registry = Registry();
    QCOMPARE(int(registry.Operations.size()), 124);
    // The order of operations is part of the check. Indexes count from zero, so an operation
    // inserted near the front shifts the entries expected at 22 and 35.
    QCOMPARE(registry.Operations.front().Name, QStringLiteral("Start"));
    QCOMPARE(registry.Operations[22].Name, QStringLiteral("OSExecute"));
    QCOMPARE(registry.Operations[35].Name, QStringLiteral("AccessCheck"));
    QCOMPARE(registry.Operations.back().Name, QStringLiteral("GWCancelConnections"));
    for (const TOperationInfo &op : registry.Operations) {
        // CallFake depends on this equality when it looks up an operation by the name of the
        // request class.
        QCOMPARE(op.Request->Name, op.Name);
        QCOMPARE(op.Request->Kind, TClassKind::Request);
        QVERIFY(op.Response->Kind == TClassKind::Response || op.Response->Kind == TClassKind::DerivedResponse);
    }
    QCOMPARE(registry.findOperation(QStringLiteral("EnqGetStatistic"))->Response->Name, QStringLiteral("EnqStatistic"));
    QCOMPARE(registry.findOperation(QStringLiteral("EnqGetStatistic2"))->Response->Name,
             QStringLiteral("EnqStatistic2"));
    // The member class has a different C++ name from the answer class, and its external name leads
    // back to the answer: EnqStatistic3 to EnqStatistic, EnqStatistic22 to EnqStatistic2.
    QCOMPARE(registry.findClass(QStringLiteral("EnqStatistic3"))->ExternalName, QStringLiteral("EnqStatistic"));
    QCOMPARE(registry.findClass(QStringLiteral("EnqStatistic22"))->ExternalName, QStringLiteral("EnqStatistic2"));
    // The typed port answers with the derived class, not its member class.
    static_assert(std::is_same_v<decltype(std::declval<SAPControlPortType &>().EnqGetStatistic(EnqGetStatistic())),
                                 std::unique_ptr<EnqStatistic>>);
}

// The rows show how a C++ member name relates to its element name: a trailing underscore is
// dropped, so name_ becomes name, and an inner one becomes a hyphen, so use_count_owner_vb becomes
// use-count-owner-vb.
void TestSapControlModel::wireNames_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("wire");
    // Tells whether the member has an item name. In these rows the record, integer and text lists
    // have one, while the byte array has none.
    QTest::addColumn<bool>("item");
    QTest::newRow("trailing underscore") << "J2EEComponentInfo"
                                         << "name_"
                                         << "name" << false;
    QTest::newRow("type_") << "J2EEComponentInfo"
                           << "type_"
                           << "type" << false;
    QTest::newRow("inner underscore") << "ICMConnection"
                                      << "peer_address"
                                      << "peer-address" << false;
    QTest::newRow("several") << "EnqLock"
                             << "use_count_owner_vb"
                             << "use-count-owner-vb" << false;
    QTest::newRow("analyze with z") << "CreateSnapshot"
                                    << "analyze_maxentries"
                                    << "analyze-maxentries" << false;
    // The two spellings are separate members of the same request and must both reach the wire as
    // they are, so neither may be corrected to match the other.
    QTest::newRow("analyse with s") << "CreateSnapshot"
                                    << "analyse_starttime"
                                    << "analyse-starttime" << false;
    QTest::newRow("array item") << "ListLogFilesResponse"
                                << "file_"
                                << "file" << true;
    QTest::newRow("int array") << "GWDeleteClients"
                               << "index_"
                               << "index" << true;
    QTest::newRow("byte array") << "StorePSE"
                                << "pseblob"
                                << "pseblob" << false;
    QTest::newRow("member class") << "OSExecuteResponse2"
                                  << "lines"
                                  << "lines" << true;
    QTest::newRow("plain") << "OSExecute"
                           << "protocolfile"
                           << "protocolfile" << false;
}

void TestSapControlModel::wireNames()
{
    QFETCH(QString, className);
    QFETCH(QString, member);
    QFETCH(QString, wire);
    QFETCH(bool, item);
    const TClassInfo *c = Registry().findClass(className);
    QVERIFY(c);
    const TMemberInfo *found = nullptr;
    for (const TMemberInfo &m : c->members())
        if (m.Name == member)
            found = &m;
    // Fails the row if the member name is unknown, before the pointer is used.
    QVERIFY(found);
    QCOMPARE(found->WireName, wire);
    QCOMPARE(found->hasItemName(), item);
}

void TestSapControlModel::enumerations()
{
    const TEnumInfo &color = TEnumTraits<STATE_COLOR>::Info();
    QCOMPARE(color.XmlName, QStringLiteral("STATE-COLOR"));
    QCOMPARE(color.ExternalName, QStringLiteral("STATE-COLOR"));
    // The position of a text is the ordinal of its value: RED is the fourth text and has ordinal
    // 3. Reordering the list would change what an answer means without any error.
    QCOMPARE(color.WireTexts, QStringList({QStringLiteral("SAPControl-GRAY"), QStringLiteral("SAPControl-GREEN"),
                                           QStringLiteral("SAPControl-YELLOW"), QStringLiteral("SAPControl-RED")}));
    QCOMPARE(int(SAPControl_RED), 3);
    const TEnumInfo &ha = TEnumTraits<HAVerificationState>::Info();
    QCOMPARE(ha.XmlName, QStringLiteral("HAVerificationState"));
    // Here the C++ name and the XML name are the same, and the external name stays empty.
    QVERIFY(ha.ExternalName.isEmpty());
    // value() gives an empty string for an index out of range, so a missing text fails the
    // comparison instead of stopping the program.
    QCOMPARE(TEnumTraits<J2EE_PSTATE>::Info().WireTexts.value(SAPControl_J2EE_CORE_RUNNING),
             QStringLiteral("SAPControl-J2EE-CORE-RUNNING"));
    QCOMPARE(int(SAPControl_J2EE_UNKNOWN), 6);
    QCOMPARE(int(SAPControl_ALLNOHDB_INSTANCES), 9);
}

// Each row pairs a golden file with a function that builds the request. The rows concentrate on
// optional members, where a value never set and a value set to empty or zero are distinct cases
// with their own golden files.
void TestSapControlModel::requestGolden_data()
{
    QTest::addColumn<QString>("golden");
    // The column holds a builder and not the request itself, because test data must be copyable
    // and a unique_ptr is not.
    QTest::addColumn<std::function<std::unique_ptr<TRemotable>()>>("build");
    using TBuild = std::function<std::unique_ptr<TRemotable>()>;

    const auto osExecute = [](int pAsync, bool pSet, const QString &pFile) -> TBuild {
        return [=] {
            auto r = std::make_unique<OSExecute>();
            r->command = QStringLiteral("df -h /usr/sap");
            r->async = pAsync;
            r->timeout = 30;
            // The setter is called only when pSet is true. Leaving it out and calling it with an
            // empty string give different requests, so the flag cannot be replaced by a test of
            // pFile.
            if (pSet)
                r->Setprotocolfile(pFile);
            return std::unique_ptr<TRemotable>(std::move(r));
        };
    };
    QTest::newRow("OSExecute without protocolfile")
        << "OSExecute_without_protocolfile.xml" << osExecute(0, false, QString());
    QTest::newRow("OSExecute with protocolfile")
        << "OSExecute_with_protocolfile.xml" << osExecute(1, true, QStringLiteral("/tmp/df.log"));
    // The null string passed here still counts as set, because the setter is called.
    QTest::newRow("OSExecute with empty protocolfile")
        << "OSExecute_with_empty_protocolfile.xml" << osExecute(0, true, QString());
    QTest::newRow("GetSystemInstanceList timeout unset")
        << "GetSystemInstanceList_timeout_unset.xml"
        << TBuild([] { return std::unique_ptr<TRemotable>(std::make_unique<GetSystemInstanceList>()); });
    QTest::newRow("GetSystemInstanceList timeout 0") << "GetSystemInstanceList_timeout_0.xml" << TBuild([] {
        auto r = std::make_unique<GetSystemInstanceList>();
        // Zero is a value like any other once it is set, so this row has a different golden file
        // from the one where timeout was left alone.
        r->Settimeout(0);
        return std::unique_ptr<TRemotable>(std::move(r));
    });
    QTest::newRow("StartSystem default options")
        << "StartSystem_default.xml"
        << TBuild([] { return std::unique_ptr<TRemotable>(std::make_unique<StartSystem>()); });
    QTest::newRow("int array") << "GWDeleteConnections.xml" << TBuild([] {
        auto r = std::make_unique<GWDeleteConnections>();
        r->index_ = {3, 7};
        return std::unique_ptr<TRemotable>(std::move(r));
    });
    QTest::newRow("record array owned by the request") << "EnqRemoveLocks.xml" << TBuild([] {
        // Ownership moves step by step: the lock into the array, the array into the request, the
        // request to the caller. After each move the local variable no longer holds the object, so
        // the fields have to be filled before it.
        auto lock = std::make_unique<EnqLock>();
        lock->Setlock_name(QStringLiteral("ENQ_TABLE"));
        lock->use_count_owner = 1;
        lock->Setobject_(QStringLiteral("USR02"));
        lock->backup = true;
        ArrayOfEnqLock locks;
        locks.push_back(std::move(lock));
        auto r = std::make_unique<EnqRemoveLocks>();
        r->Setlock(std::move(locks));
        return std::unique_ptr<TRemotable>(std::move(r));
    });
}

void TestSapControlModel::requestGolden()
{
    QFETCH(QString, golden);
    QFETCH(std::function<std::unique_ptr<TRemotable>()>, build);
    // The server is shared and keeps the posts of earlier rows and tests, so without this the
    // count below would be wrong.
    FServer->clearRequests();
    try {
        CallFake(*FServer, *build());
    } catch (const ESOAPError &) {
        // Operations without a fixture answer a fault; only the request counts here.
    }
    const QList<tyFakeSapRequest> posts = FServer->posts();
    // Exactly one post must arrive, also when the answer is a fault, so a repeated request would
    // fail here.
    QCOMPARE(posts.size(), 1);
    const QByteArray written = posts[0].Body;
    // The canonical form leaves out prefixes, attribute order and the whitespace between elements,
    // so the golden files may be laid out for reading. Broken XML adds an error line to its form
    // and so differs from a well-formed golden file.
    QCOMPARE(CanonicalXml(written), CanonicalXml(ReadFixture(QStringLiteral("requests/") + golden)));
    // The canonical form does not show the XML declaration, so it is checked on the raw bytes.
    QVERIFY(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

void TestSapControlModel::readOSExecute()
{
    auto answer = ReadFakeAnswer<OSExecuteResponse>(QStringLiteral("OSExecute"));
    QCOMPARE(answer->exitcode, 0);
    QCOMPARE(answer->pid, 31337);
    // The third entry is an empty string: an empty item has to stay as a line of its own, or the
    // later output lines would move up. The last one checks that UTF-8 and escaped characters are
    // decoded.
    QCOMPARE(answer->lines, QStringList({QStringLiteral("Filesystem      Size  Used Avail Use% Mounted on"),
                                         QStringLiteral("/dev/sda1        50G   21G   27G  44% /"), QString(),
                                         QStringLiteral("caf\u00e9 & <done>")}));
    // Read and freed through the member class, as a caller may hold it.
    std::unique_ptr<OSExecuteResponse2> asMember = std::move(answer);
    QCOMPARE(asMember->pid, 31337);
}

void TestSapControlModel::readJ2EEComponents()
{
    auto answer = ReadFakeAnswer<J2EEGetComponentListResponse>(QStringLiteral("J2EEGetComponentList"));
    QVERIFY(answer->component_Specified());
    QCOMPARE(int(answer->component.size()), 2);
    const J2EEComponentInfo &first = *answer->component[0];
    QCOMPARE(first.type_, QStringLiteral("service"));
    QCOMPARE(first.name_, QStringLiteral("com.example~http"));
    // The double underscore is no slip: the member is name_, and _Specified is added to its full
    // name.
    QVERIFY(first.name__Specified());
    QCOMPARE(first.dispstatus, SAPControl_GREEN);
    const J2EEComponentInfo &second = *answer->component[1];
    QCOMPARE(second.details, QStringLiteral("Error while starting: dependency missing"));
    QCOMPARE(second.dispstatus, SAPControl_RED);
}

// Covers what a caller sees when elements are absent: optional members report it through their
// flag, while other members simply keep their initial value. A caller therefore cannot tell a pid
// that was sent as 0 from one that was left out.
void TestSapControlModel::readMissingElements()
{
    auto processes = ReadFakeAnswer<GetProcessListResponse>(QStringLiteral("GetProcessList"));
    QCOMPARE(int(processes->process.size()), 3);
    const OSProcess &igs = *processes->process[2];
    QCOMPARE(igs.name_, QStringLiteral("igswd_mt"));
    // GRAY has ordinal 0, the value an enumeration member keeps when nothing is read into it.
    QCOMPARE(igs.dispstatus, SAPControl_GRAY); // no dispstatus element
    QVERIFY(!igs.starttime_Specified());
    QVERIFY(igs.starttime.isEmpty());
    QVERIFY(igs.textstatus_Specified());

    // No list element at all: no rows, flag not set.
    auto empty = Read<GetProcessListResponse>(
        Envelope("<SAPControl:GetProcessListResponse></SAPControl:GetProcessListResponse>"));
    QVERIFY(empty->process.empty());
    QVERIFY(!empty->process_Specified());

    // A required member the answer lacks keeps its initial value.
    auto exec = Read<OSExecuteResponse>(
        Envelope("<SAPControl:OSExecuteResponse><exitcode>2</exitcode></SAPControl:OSExecuteResponse>"));
    QCOMPARE(exec->exitcode, 2);
    QCOMPARE(exec->pid, 0);
    QVERIFY(exec->lines.isEmpty());

    // Elements the model does not know are passed over.
    auto extra = Read<AccessCheckResponse>(
        Envelope("<SAPControl:AccessCheckResponse><novelty><a>1</a></novelty></SAPControl:AccessCheckResponse>"));
    // Getting here without an exception is the actual check; the reader also has to skip the child
    // inside the unknown element.
    QVERIFY(extra);
}

void TestSapControlModel::readItemArray()
{
    auto answer = ReadFakeAnswer<GetSystemInstanceListResponse>(QStringLiteral("GetSystemInstanceList"));
    QCOMPARE(int(answer->instance.size()), 2);
    const SAPInstance &ascs = *answer->instance[0];
    QCOMPARE(ascs.hostname, QStringLiteral("sapascs"));
    QCOMPARE(ascs.instanceNr, 1);
    QCOMPARE(ascs.httpPort, 50113);
    QCOMPARE(ascs.httpsPort, 50114);
    QCOMPARE(ascs.features, QStringLiteral("MESSAGESERVER|ENQUE"));
    QCOMPARE(answer->instance[1]->dispstatus, SAPControl_RED);

    auto files = ReadFakeAnswer<ListLogFilesResponse>(QStringLiteral("ListLogFiles"));
    QCOMPARE(int(files->file_.size()), 2);
    // The size is 5 * 2^30, more than 32 bits can hold, so it fails if the member or its parsing
    // is narrowed.
    QCOMPARE(files->file_[1]->size, Q_INT64_C(5368709120));

    auto logs = ReadFakeAnswer<GetLogFileListResponse>(QStringLiteral("GetLogFileList"));
    QCOMPARE(logs->logfiles.size(), 2);
    QCOMPARE(logs->logfiles[1], QStringLiteral("/usr/sap/TST/D00/work/available.log"));
}

// Checks that wire texts turn into the right values inside lists of records, for several
// enumeration types.
void TestSapControlModel::readEnumerations()
{
    auto processes = ReadFakeAnswer<J2EEGetProcessList2Response>(QStringLiteral("J2EEGetProcessList2"));
    QCOMPARE(processes->process[0]->state, SAPControl_J2EE_CORE_RUNNING);
    QCOMPARE(processes->process[1]->state, SAPControl_J2EE_STOPPED);
    auto checks = ReadFakeAnswer<HACheckConfigResponse>(QStringLiteral("HACheckConfig"));
    QCOMPARE(checks->check[1]->state, SAPControl_HA_ERROR);
    QCOMPARE(checks->check[1]->category, SAPControl_HA_STATE);

    // A state a newer service may send reads as ordinal 0 instead of losing the answer.
    auto unknown =
        Read<GetProcessListResponse>(Envelope("<SAPControl:GetProcessListResponse><process><item><name>x</name>"
                                              "<dispstatus>SAPControl-BLUE</dispstatus><pid>7</pid></item></process>"
                                              "</SAPControl:GetProcessListResponse>"));
    QCOMPARE(unknown->process[0]->dispstatus, SAPControl_GRAY);
    // The pid follows the unknown state in the XML, so its value shows that reading went on after
    // it.
    QCOMPARE(unknown->process[0]->pid, 7);
}

// Each row gives an input that must be refused and a fragment of the message expected for it. The
// fragments name the element or the cause, so a refusal for a different reason fails the row.
void TestSapControlModel::readUnreadable_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    QTest::newRow("not XML") << QByteArray("<html><body>Bad gateway") << "Unreadable answer";
    QTest::newRow("no envelope") << QByteArray("<OSExecuteResponse/>") << "no SOAP envelope";
    QTest::newRow("other answer") << Envelope("<SAPControl:GetProcessListResponse/>") << "\"OSExecuteResponse\"";
    // A parser that stops at the first wrong character would accept this as 12.
    QTest::newRow("not a number") << Envelope(
                                         "<SAPControl:OSExecuteResponse><pid>12a</pid></SAPControl:OSExecuteResponse>")
                                  << "\"pid\" holds \"12a\"";
    // The value is 2^32. Cut to 32 bits it would become 0 and look like a program that ended well,
    // so it has to be refused.
    QTest::newRow("int32 overflow")
        << Envelope("<SAPControl:OSExecuteResponse><exitcode>4294967296</exitcode></SAPControl:OSExecuteResponse>")
        << "\"exitcode\"";
    // The lines element is still open when the envelope's closing tags follow, so the XML is not
    // well formed.
    QTest::newRow("cut off") << Envelope("<SAPControl:OSExecuteResponse><lines><item>a</item>") << "Unreadable answer";
    // Elements nested 60,000 deep inside a text: read without recursion, refused past the limit.
    const QByteArray deep = QByteArray("<a>").repeated(60000) + QByteArray("</a>").repeated(60000);
    QTest::newRow("text nested deep") << Envelope("<SAPControl:OSExecuteResponse><lines><item>" + deep +
                                                  "</item></lines></SAPControl:OSExecuteResponse>")
                                      << "element \"lines\" nests more than 64 levels";
    QTest::newRow("fault detail nested deep")
        << Envelope("<SOAP-ENV:Fault><faultstring>x</faultstring><detail>" + deep + "</detail></SOAP-ENV:Fault>")
        << "element \"detail\" nests more than 64 levels";
    // With 65 levels this is one past the limit; readFault reads 64 levels successfully, and
    // together they fix the boundary.
    QTest::newRow("text nested one level too deep")
        << Envelope("<SAPControl:OSExecuteResponse><lines><item>" + QByteArray("<a>").repeated(65) +
                    QByteArray("</a>").repeated(65) + "</item></lines></SAPControl:OSExecuteResponse>")
        << "nests more than 64 levels";
}

void TestSapControlModel::readUnreadable()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    try {
        Read<OSExecuteResponse>(xml);
        // Reached only if the read returns normally, which counts as a failure for every row.
        QFAIL("no exception");
    } catch (const ESOAPError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void TestSapControlModel::readFault()
{
    const QByteArray fault = Envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                                      "<faultstring>Permission denied</faultstring></SOAP-ENV:Fault>");
    QCOMPARE(SoapFaultText(fault), QStringLiteral("SAP control fault: Permission denied"));
    // An empty result means that the answer holds no fault.
    QVERIFY(SoapFaultText(Envelope("<SAPControl:OSExecuteResponse/>")).isEmpty());
    // Elements inside a detail or a text member give their text, at any depth up to the limit.
    QCOMPARE(SoapFaultText(Envelope("<SOAP-ENV:Fault><faultstring>Denied</faultstring><detail>a<b>b<c>c&amp;</c></b>"
                                    "</detail></SOAP-ENV:Fault>")),
             QStringLiteral("SAP control fault: Denied (abc&)"));
    const QByteArray nested = QByteArray("<a>").repeated(64) + "x" + QByteArray("</a>").repeated(64);
    // The text before, inside and after the nested elements is joined in document order: 1, then x
    // from the 64th level, then 2 give 1x2.
    auto lines = Read<OSExecuteResponse>(Envelope("<SAPControl:OSExecuteResponse><lines><item>1" + nested +
                                                  "2</item></lines></SAPControl:OSExecuteResponse>"));
    QCOMPARE(lines->lines, QStringList({QStringLiteral("1x2")}));
    // The depth limit also applies when only the fault text is wanted, so this function can throw
    // as well as return a text.
    QVERIFY_THROWS_EXCEPTION(
        ESOAPError, SoapFaultText(Envelope("<SOAP-ENV:Fault><detail>" + QByteArray("<a>").repeated(60000) +
                                           QByteArray("</a>").repeated(60000) + "</detail></SOAP-ENV:Fault>")));
    // This macro checks the type of the exception but not its message, so the read is repeated
    // below. Having this check first matters, because the block after it would pass silently if
    // nothing were thrown.
    QVERIFY_THROWS_EXCEPTION(ESOAPError, Read<OSExecuteResponse>(fault));
    try {
        Read<OSExecuteResponse>(fault);
    } catch (const ESOAPError &e) {
        QCOMPARE(e.message(), QStringLiteral("SAP control fault: Permission denied"));
    }
}

void TestSapControlModel::roundTripNested()
{
    // Three levels of owned records travel and come back whole.
    auto sub = std::make_unique<SubProfileParameter>();
    sub->Setname_(QStringLiteral("rdisp/wp_no_dia"));
    sub->mandatory = true;
    // An optional record is held by pointer: a null pointer means it is absent, so it has to be
    // created before its fields are set.
    sub->restriction = std::make_unique<ParameterRestriction>();
    sub->restriction->type_ = SAPControl_RESTRICT_INTRANGE;
    sub->restriction->Setint_max(99);
    // 0.25 has an exact binary form, so the value read back can be compared for equality.
    sub->restriction->Setfloat_min(0.25);
    auto parameter = std::make_unique<ProfileParameter>();
    parameter->Setname_(QStringLiteral("rdisp/wp_no"));
    // The setter with an empty list marks the member as present; the push_back that follows then
    // fills the list. The same pair of steps is used for parameter below.
    parameter->Setsub_para({});
    parameter->sub_para.push_back(std::move(sub));
    parameter->Setdynamic_values({QStringLiteral("a"), QStringLiteral("b")});
    GetProcessParameterResponse response;
    response.Setparameter({});
    response.parameter.push_back(std::move(parameter));

    // Written as an answer envelope, then read back.
    QByteArray xml = WriteSoapRequest(response);
    // The read uses the class that was written, because the reader refuses an envelope holding a
    // different answer.
    auto back = Read<GetProcessParameterResponse>(xml);
    QCOMPARE(int(back->parameter.size()), 1);
    const ProfileParameter &p = *back->parameter[0];
    QCOMPARE(p.name_, QStringLiteral("rdisp/wp_no"));
    QVERIFY(!p.restriction); // not sent, stays absent
    QCOMPARE(p.dynamic_values, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(int(p.sub_para.size()), 1);
    const SubProfileParameter &s = *p.sub_para[0];
    QVERIFY(s.mandatory);
    QVERIFY(s.restriction);
    QCOMPARE(s.restriction->type_, SAPControl_RESTRICT_INTRANGE);
    QCOMPARE(s.restriction->int_max, Q_INT64_C(99));
    // The flag comes back for the limit that was set, while int_min, never set, must still report
    // absent.
    QVERIFY(s.restriction->int_max_Specified());
    QVERIFY(!s.restriction->int_min_Specified());
    QCOMPARE(s.restriction->float_min, 0.25);
    // Writer and reader could share the same wrong element name and still agree with each other,
    // so the hyphenated names and the item elements are also checked in the raw XML.
    QVERIFY(xml.contains("<sub-para><item>"));
    QVERIFY(xml.contains("<dynamic-values><item>a</item>"));
}

// The port is built as text: a 5, the instance number with a 0 in front when it is below 10, then
// 13 for http or 14 for https. Instance 5 gives 5 05 13, which is 50513, and instance 42 with TLS
// gives 5 42 14, which is 54214.
void TestSapControlModel::address_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("instance");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("address");
    QTest::newRow("0") << "sap1" << 0 << false << "http://sap1:50013/?wsdl";
    QTest::newRow("0 tls") << "sap1" << 0 << true << "https://sap1:50014/?wsdl";
    QTest::newRow("5") << "sap1" << 5 << false << "http://sap1:50513/?wsdl";
    QTest::newRow("10") << "sap1" << 10 << false << "http://sap1:51013/?wsdl";
    QTest::newRow("10 tls") << "sap1" << 10 << true << "https://sap1:51014/?wsdl";
    QTest::newRow("42 tls") << "sap1" << 42 << true << "https://sap1:54214/?wsdl";
    // The instance is not limited to two digits: 100 gives 5 100 13. In the next row -1 is below
    // 10, so it gets the leading 0 and gives 5 0-1 13.
    QTest::newRow("100") << "sap1" << 100 << false << "http://sap1:510013/?wsdl";
    QTest::newRow("-1") << "sap1" << -1 << false << "http://sap1:50-113/?wsdl";
    // The host goes into the address as it is, with its spaces and capitals kept.
    QTest::newRow("host unchanged") << " SAP Host " << 2 << false << "http:// SAP Host :50213/?wsdl";
}

void TestSapControlModel::address()
{
    QFETCH(QString, host);
    QFETCH(int, instance);
    QFETCH(bool, tls);
    QFETCH(QString, address);
    QCOMPARE(SAPControlAddress(host, instance, tls), address);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSapControlModel)
#include "tst_sapcontrol_model.moc"

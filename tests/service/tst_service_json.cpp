// Typed JSON readers, service timestamps, request bodies and URL values.
#include "core/dTessaroITSM.h"
#include "core/uJsonReaders.h"

#include <QDate>
#include <QtTest>

namespace {

// The member text is spliced in as it stands, so a JSON string has to bring its own quotes:
// "\"42\"" builds {"v":"42"}, while a bare x would build text that is not JSON at all.
TJson Obj(const char *pMember)
{
    // {"v": <member>} or {} when pMember is null
    if (!pMember)
        return TJson::object();
    return TJson::parse(std::string("{\"v\":") + pMember + "}");
}

double Days(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    // The factors are doubles, so the division keeps the fraction. 13:45:30.250 is 49,530,250 ms,
    // and divided by 86,400,000 that gives about 0.57327 of a day.
    return double(QDate(1899, 12, 30).daysTo(QDate(y, mo, d))) +
           (h * 3600000.0 + mi * 60000.0 + s * 1000.0 + ms) / 86400000.0;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without the suffix then runs once per row, so a new case usually needs only a new
// row.
class TestServiceJson : public QObject
{
    Q_OBJECT

private slots:
    // A single integer is read leniently: quoted digits and booleans convert, and whatever has no
    // 32-bit integer value gives -1 instead of an exception. A -1 can therefore also stand for a
    // missing member.
    void integerReader_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<int>("expected");
        // A null QByteArray marks the absent member and is not the same as the row below, whose
        // four characters put a JSON null into the object.
        QTest::newRow("missing") << QByteArray() << -1;
        QTest::newRow("null") << QByteArray("null") << -1;
        QTest::newRow("number") << QByteArray("7") << 7;
        QTest::newRow("negative") << QByteArray("-12") << -12;
        QTest::newRow("string 42") << QByteArray("\"42\"") << 42;
        QTest::newRow("fraction") << QByteArray("4.5") << -1;
        // 1e2 equals 100, yet the exponent form is expected to be refused just like 4.5: the way
        // the number is written counts, not only its value.
        QTest::newRow("exponent") << QByteArray("1e2") << -1;
        // 3000000000 lies above 2147483647. The expected -1 rules out a silent wrap to 32 bits,
        // which would give -1294967296.
        QTest::newRow("above 32 bits") << QByteArray("3000000000") << -1;
        QTest::newRow("true") << QByteArray("true") << 1;
        QTest::newRow("false") << QByteArray("false") << 0;
        QTest::newRow("text") << QByteArray("\"x\"") << -1;
        QTest::newRow("object") << QByteArray("{}") << -1;
    }
    void integerReader()
    {
        QFETCH(QByteArray, member);
        QFETCH(int, expected);
        // 99 is not expected by any row, so a reader that leaves its target untouched fails the
        // comparison.
        int v = 99;
        // constData() of a null QByteArray is a pointer to an empty text, not nullptr. Without the
        // isNull() test the "missing" row would build {"v":} instead of {}.
        ParseJSON(Obj(member.isNull() ? nullptr : member.constData()), "v", v);
        QCOMPARE(v, expected);
    }

    // Here false is the fallback. A number is true when it is not zero, so 2.5 counts as true,
    // while among texts the word true is accepted in capitals too, and neither "yes" nor "0" is.
    void booleanReader_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<bool>("expected");
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("string TRUE") << QByteArray("\"TRUE\"") << true;
        QTest::newRow("string False") << QByteArray("\"False\"") << false;
        QTest::newRow("number 1") << QByteArray("1") << true;
        QTest::newRow("number 0") << QByteArray("0") << false;
        QTest::newRow("fraction") << QByteArray("2.5") << true;
        QTest::newRow("string 0") << QByteArray("\"0\"") << false;
        QTest::newRow("string yes") << QByteArray("\"yes\"") << false;
        QTest::newRow("null") << QByteArray("null") << false;
        QTest::newRow("array") << QByteArray("[true]") << false;
    }
    void booleanReader()
    {
        QFETCH(QByteArray, member);
        QFETCH(bool, expected);
        // Starting from the opposite of the expected value proves that the reader writes its
        // target, also in the rows where the result is the fallback false.
        bool v = !expected;
        ParseJSON(Obj(member.isNull() ? nullptr : member.constData()), "v", v);
        QCOMPARE(v, expected);
    }

    // Numbers and booleans become their JSON spelling, while null, objects and arrays give an
    // empty text, so a text member of the wrong kind does not fail the record it belongs to.
    void textReader_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing") << QByteArray() << QString();
        QTest::newRow("string") << QByteArray("\"Zürich\"") << QStringLiteral("Zürich");
        QTest::newRow("number 12") << QByteArray("12") << QStringLiteral("12");
        QTest::newRow("fraction") << QByteArray("4.5") << QStringLiteral("4.5");
        QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
        QTest::newRow("null") << QByteArray("null") << QString();
        QTest::newRow("empty object") << QByteArray("{}") << QString();
        QTest::newRow("array") << QByteArray("[\"a\"]") << QString();
    }
    void textReader()
    {
        QFETCH(QByteArray, member);
        QFETCH(QString, expected);
        // The old text must go even when the member is missing. QCOMPARE takes a null and an empty
        // QString as equal, so the rows do not tell these two apart.
        QString v = QStringLiteral("stale");
        ParseJSON(Obj(member.isNull() ? nullptr : member.constData()), "v", v);
        QCOMPARE(v, expected);
    }

    // The members of a nested record follow the same lenient rules as single values: the id "5"
    // becomes 5 and the name 3 becomes "3". A value that is not an object gives -1 and an empty
    // name, without an exception.
    void nameReader_data()
    {
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("null") << QByteArray("null") << -1 << QString();
        QTest::newRow("empty object") << QByteArray("{}") << -1 << QString();
        QTest::newRow("text") << QByteArray("\"org\"") << -1 << QString();
        QTest::newRow("filled") << QByteArray("{\"id\":\"5\",\"name\":3}") << 5 << QStringLiteral("3");
    }
    void nameReader()
    {
        QFETCH(QByteArray, member);
        tyName v{9, QStringLiteral("stale")};
        ParseJSON(Obj(member.constData()), "v", v);
        // QTEST compares with the column of that name in the current row, which is why id and name
        // need no QFETCH.
        QTEST(v.id, "id");
        QTEST(v.name, "name");
    }

    // Looking up a member in an array must not raise. The value counts as missing, so the 5 is
    // replaced by -1.
    void reader_onValueThatIsNotAnObject()
    {
        int v = 5;
        ParseJSON(TJson::array({1, 2}), "v", v);
        QCOMPARE(v, -1);
    }

    // Lists are stricter than single values. A value that is not an array just empties the list,
    // but one element that cannot be converted raises: "x" alone reads as -1, while [1,"x"]
    // throws.
    void arrayReaders()
    {
        tyArrayInteger ints;
        ParseJSON(Obj("[1,\"2\",true]"), "v", ints);
        QCOMPARE(ints, tyArrayInteger({1, 2, 1}));
        // ints still holds 1, 2, 1 from the first read, so this also shows that old elements are
        // removed.
        ParseJSON(Obj("{}"), "v", ints);
        QVERIFY(ints.isEmpty());
        QVERIFY_THROWS_EXCEPTION(EConvertError, ParseJSON(Obj("[1,{}]"), "v", ints));
        QVERIFY_THROWS_EXCEPTION(EConvertError, ParseJSON(Obj("[1,\"x\"]"), "v", ints));

        tyArrayString texts;
        // A null element is an empty text in a list of texts, whereas a list of integers refuses
        // it, as the "null in numbers" row below shows.
        ParseJSON(Obj("[\"a\",3,null]"), "v", texts);
        QCOMPARE(texts, tyArrayString({QStringLiteral("a"), QStringLiteral("3"), QString()}));
        QVERIFY_THROWS_EXCEPTION(EConvertError, ParseJSON(Obj("[[1]]"), "v", texts));
    }

    // The error of a list element names its position and kind, never its text.
    void arrayReaderErrors_data()
    {
        // The flag chooses the list type that arrayReaderErrors() reads into, because the two
        // types accept different elements and word their errors differently.
        QTest::addColumn<bool>("integers");
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QString>("error");
        QTest::newRow("text in numbers") << true << QByteArray("[1,\"x\"]")
                                         << QStringLiteral("Élément 2 de \"v\" : un texte n'est pas une valeur entière "
                                                           "correcte");
        QTest::newRow("fraction") << true << QByteArray("[1.5]")
                                  << QStringLiteral("Élément 1 de \"v\" : un nombre décimal n'est pas une valeur "
                                                    "entière correcte");
        QTest::newRow("above 32 bits") << true << QByteArray("[3000000000]")
                                       << QStringLiteral("Élément 1 de \"v\" : un nombre hors limites n'est pas une "
                                                         "valeur entière correcte");
        QTest::newRow("null in numbers") << true << QByteArray("[null]")
                                         << QStringLiteral("Élément 1 de \"v\" : null n'est pas une valeur entière "
                                                           "correcte");
        // Positions count from 1: the inner array has index 2 and is reported as element 3.
        QTest::newRow("array in texts") << false << QByteArray("[\"a\",\"b\",[1]]")
                                        << QStringLiteral("Élément 3 de \"v\" : un tableau n'est pas convertible en "
                                                          "texte");
        QTest::newRow("object in texts") << false << QByteArray("[{}]")
                                         << QStringLiteral("Élément 1 de \"v\" : un objet n'est pas convertible en "
                                                           "texte");
    }
    void arrayReaderErrors()
    {
        QFETCH(bool, integers);
        QFETCH(QByteArray, member);
        QFETCH(QString, error);
        // When nothing is thrown the message stays empty and the comparison fails. An exception of
        // another type is not caught here and fails the test as well.
        QString message;
        try {
            if (integers) {
                tyArrayInteger ints;
                ParseJSON(Obj(member.constData()), "v", ints);
            } else {
                tyArrayString texts;
                ParseJSON(Obj(member.constData()), "v", texts);
            }
        } catch (const EConvertError &e) {
            message = e.message();
        }
        QCOMPARE(message, error);
    }

    void recordListReaders()
    {
        tyNames names{{1, QStringLiteral("stale")}};
        ParseJSON(Obj("[]"), "v", names);
        QVERIFY(names.isEmpty());
        // a list inside a record lets no queued work run; only the answer's element loop does
        bool ran = false;
        // The lambda is posted to this object and can run only once this thread handles its
        // events, so it shows whether the reader does that on the way.
        QMetaObject::invokeMethod(
            this, [&ran]() { ran = true; }, Qt::QueuedConnection);
        ParseJSON(Obj("[{\"id\":2},{\"name\":\"b\"}]"), "v", names);
        QVERIFY(!ran);
        // Running the queued lambda now proves that it was really waiting, without which the check
        // before it would mean nothing.
        QCoreApplication::processEvents();
        QVERIFY(ran);
        QCOMPARE(names, tyNames({{2, QString()}, {-1, QStringLiteral("b")}}));
        // A wrong element in a list of records raises EInvalidCast, not the EConvertError of the
        // number and text lists. Code that catches only one of them misses the other.
        QVERIFY_THROWS_EXCEPTION(EInvalidCast, ParseJSON(Obj("[1]"), "v", names));
    }

    // An element that is not an object ends the loop: the list holds the records read before it.
    void elementLoop_stopsAtNonObject()
    {
        // The list starts with five default records. A size of 1 afterwards shows that they are
        // gone and that no empty places remain for the elements that were not read.
        tyOrganizations orgs(5);
        const TJson arr = TJson::parse(R"([{"id":1,"name":"A","docModuleEnabled":true},7,{"id":3,"name":"C"}])");
        QVERIFY_THROWS_EXCEPTION(EInvalidCast, ReadList(arr, orgs, OrganizationListFields()));
        QCOMPARE(orgs.size(), 1);
        QCOMPARE(orgs[0].id, 1);
        QCOMPARE(orgs[0].name, QStringLiteral("A"));
        QVERIFY(orgs[0].docModuleEnabled);
        QCOMPARE(orgs[0].engineId, 0); // not read by the list: stays zero
    }

    void fullOrganizationRecord()
    {
        // The full field set differs from the list's set in what it reads. A member it reads but
        // does not find becomes -1, so engineId is -1 here and 0 after the list read above.
        tyOrganization o;
        const TJson obj = TJson::parse(
            R"({"id":4,"name":"North","incidentCatalog":{"id":8,"name":"Cat"},"teams":[{"id":1,"name":"Ops"}],"ticketMustBeCompletedAfterDays":"3"})");
        ReadRecord(obj, o, OrganizationFields());
        QCOMPARE(o.id, 4);
        QCOMPARE(o.incidentCatalog.id, 8);
        QCOMPARE(o.incidentCatalog.name, QStringLiteral("Cat"));
        QCOMPARE(o.requestCatalog.id, -1);
        QCOMPARE(o.ticketMustBeCompletedAfterDays, 3);
        QCOMPARE(o.engineId, -1);
        QCOMPARE(o.teams, tyNames({{1, QStringLiteral("Ops")}}));
    }

    // The date and time parts are taken as written. An offset such as +02:00 does not shift the
    // result, and an empty text gives 0.0, which is also the count of 1899-12-30 at midnight.
    void timestamp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("full") << QStringLiteral("2024-02-29T13:45:30.250Z") << Days(2024, 2, 29, 13, 45, 30, 250);
        QTest::newRow("date only") << QStringLiteral("2024-02-29") << Days(2024, 2, 29);
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("offset ignored") << QStringLiteral("2023-07-01T00:00:01.000+02:00") << Days(2023, 7, 1, 0, 0, 1);
        // Each unreadable part falls back on its own, the year to 1899 and the month and day to 1,
        // which is 363 days before day 0.
        QTest::newRow("garbage parts default") << QStringLiteral("xxxx-xx-xx") << Days(1899, 1, 1);
        // Before day 0 the time is counted away from zero: day -1 with a quarter of a day is
        // -1.25. Days() would give -0.75, hence the literal.
        QTest::newRow("before 1899-12-30") << QStringLiteral("1899-12-29T06:00:00.000Z") << -1.25;
    }
    void timestamp()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // 1e-9 of a day is about 0.09 ms. That absorbs rounding but still catches an error of one
        // millisecond, which is about 1.2e-8 of a day.
        QVERIFY(qAbs(TTessaroITSM::RestTimestamp2DateTime(text) - expected) < 1e-9);
    }

    // A part that reads as a number but is negative, here the year "-024", raises, whereas letters
    // in the same place only fall back to a default.
    void timestamp_negativePartRaises()
    {
        QVERIFY_THROWS_EXCEPTION(ERangeError, TTessaroITSM::RestTimestamp2DateTime(QStringLiteral("-024-01-01")));
    }

    // The builders already run while the table is filled, and bodies() only compares. The
    // comparison is byte for byte, so member order and the absence of spaces are part of the
    // expected result.
    void bodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("page request") << PageRequestBody(2, 200)
                                      << QByteArray(R"({"pageRequest":{"page":2,"pageSize":200}})");
        QTest::newRow("search bean")
            << SearchBeanPageBody(0, 500)
            << QByteArray(R"({"pageRequestWithSearchBean":{"pageRequest":{"page":0,"pageSize":500}}})");
        const QString search = QStringLiteral("é\n\x01\"\\");
        QTest::newRow("bean with search")
            << BeanPageBody(1, 100, QStringLiteral("serverId"), 42, &search)
            << QByteArray("{\"pageRequestBean\":{\"page\":1,\"pageSize\":100},\"serverId\":42,"
                          "\"search\":\"\\u00e9\\u000a\\u0001\\\"\\\\\"}");
        // A null pointer leaves the search member out altogether. The flat body below does the
        // same for an empty text.
        QTest::newRow("bean without search")
            << BeanPageBody(0, 100, QStringLiteral("vaultId"), 3, nullptr)
            << QByteArray(R"({"pageRequestBean":{"page":0,"pageSize":100},"vaultId":3})");
        QTest::newRow("flat with search")
            << FlatPageBody(7, 0, 50, QStringLiteral("a\tb€"))
            << QByteArray(
                   R"({"organizationId":7,"page":0,"pageSize":50,"search":"a\u0009b\u20ac","sort":[{"column":"assignedUser","dir":"ASC"}]})");
        QTest::newRow("flat without search")
            << FlatPageBody(7, 1, 50, QString())
            << QByteArray(
                   R"({"organizationId":7,"page":1,"pageSize":50,"sort":[{"column":"assignedUser","dir":"ASC"}]})");
    }
    void bodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        QCOMPARE(body, expected);
    }

    // The two encoders differ in the space: a URL value writes %20, a form value writes +. A
    // literal plus must become %2B in both, since form decoding would turn it into a space.
    void urlAndFormValues()
    {
        QCOMPARE(UrlValue(QStringLiteral("Ops")), QStringLiteral("Ops"));
        QCOMPARE(UrlValue(QStringLiteral("R+D")), QStringLiteral("R%2BD"));
        QCOMPARE(UrlValue(QStringLiteral("a b&c=d#é")), QStringLiteral("a%20b%26c%3Dd%23%C3%A9"));
        QCOMPARE(FormValue(QStringLiteral("a b+c&é")), QByteArray("a+b%2Bc%26%C3%A9"));
        QCOMPARE(FormValue(QStringLiteral("public-api")), QByteArray("public-api"));
    }
};

// This main creates a QCoreApplication and no GUI, which is enough for the queued call and
// processEvents() in recordListReaders().
QTEST_GUILESS_MAIN(TestServiceJson)
#include "tst_service_json.moc"

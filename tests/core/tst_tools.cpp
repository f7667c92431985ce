/*
 * Checks conversion and validation helpers against tables of inputs and exact expected results,
 * covering SQL and HTML text, dates, colours, e-mail and IPv4 tests, time zones and bounded counts
 * from an ini file. Qt Test runs the private slots in order and pairs each one with the slot of
 * the same name ending in _data, whose rows the test body fetches by column name. Dates are
 * doubles that count days, with the time as the fraction. Time zone, default locale and trace hook
 * are shared by the whole process, so a test that changes one must put it back for those that
 * follow.
 */
#include "core/DbugIntf.h"
#include "core/uTools.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <ctime>

namespace {
// Windows system colours: 0xFF000000 plus the colour number.
constexpr TColor clWindow = TColor(0xFF000005);
constexpr TColor clHighlight = TColor(0xFF00000D);
constexpr TColor clBtnFace = TColor(0xFF00000F);

// Changes the zone of the whole process. The C library keeps the zone it last read, so setting TZ
// has to be followed by tzset() before local time conversions can be relied on to use the new
// value.
void SetZone(const char *pZone)
{
    qputenv("TZ", pZone);
    tzset();
}
} // namespace

// A data slot is found by name alone: renaming str2Bool without str2Bool_data would leave the test
// without its rows. The column names and types given to addColumn must likewise match those in
// QFETCH.
class TestTools : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, even after a failure, so a
    // zone set by timeZones() cannot leak into a later test.
    void cleanup() { SetZone("UTC"); }

    void str2Bool_data();
    void str2Bool();
    void str2Db_data();
    void str2Db();
    void str2Html_data();
    void str2Html();
    void dateTime2Db_data();
    void dateTime2Db();
    void numStr_data();
    void numStr();
    void newGuid();
    void iif();
    void extractRGB_data();
    void extractRGB();
    void contrastedColor_data();
    void contrastedColor();
    void hls_data();
    void hls();
    void brightenColor_data();
    void brightenColor();
    void colorToHtml_data();
    void colorToHtml();
    void restTimestampRead_data();
    void restTimestampRead();
    void restTimestampReadErrors_data();
    void restTimestampReadErrors();
    void restTimestampWrite_data();
    void restTimestampWrite();
    void decodeAndQDateTime();
    void textIsSensical_data();
    void textIsSensical();
    void validEmail_data();
    void validEmail();
    void ip4Address_data();
    void ip4Address();
    void getValue_data();
    void getValue();
    void timeZones();
    void iniReadCount_data();
    void iniReadCount();
};

void TestTools::str2Bool_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // These words must match in full and in this exact case. The rows after the loop show the
    // limits: "yes", "VIRTUAL", " Yes" with a blank in front, and "1" are all false.
    for (const char *w : {"Virtual", "Virtuel", "Active", "Actif", "Yes", "Oui", "Cloud / SaaS", "VIP"})
        QTest::newRow(w) << QString::fromLatin1(w) << true;
    QTest::newRow("lower yes") << "yes" << false;
    QTest::newRow("leading blank") << " Yes" << false;
    QTest::newRow("capitals") << "VIRTUAL" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("one") << "1" << false;
}

void TestTools::str2Bool()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(Str2Bool(text), expected);
}

void TestTools::str2Db_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QString>("expected");
    // With quoting on, text made of white space alone becomes the bare word NULL, without
    // apostrophes. With quoting off, the same blanks give an empty string.
    QTest::newRow("blanks quoted") << "   " << true << "NULL";
    QTest::newRow("empty quoted") << "" << true << "NULL";
    QTest::newRow("tab and newline quoted") << "\t\n" << true << "NULL";
    QTest::newRow("blanks unquoted") << "   " << false << "";
    QTest::newRow("apostrophe") << "O'Neil" << true << "'O''Neil'";
    // Each apostrophe inside is doubled and one is added at either end, so two apostrophes become
    // 2 * 2 + 2 = 6.
    QTest::newRow("two apostrophes") << "''" << true << "''''''";
    // Trimming serves only to detect blank text. A value with content keeps its outer blanks,
    // quoted or not.
    QTest::newRow("untrimmed quoted") << " a " << true << "' a '";
    QTest::newRow("untrimmed unquoted") << " a b " << false << " a b ";
    QTest::newRow("injection stays text") << "x'; DROP TABLE t; --" << true << "'x''; DROP TABLE t; --'";
}

void TestTools::str2Db()
{
    QFETCH(QString, text);
    QFETCH(bool, quoted);
    QFETCH(QString, expected);
    QCOMPARE(Str2Db(text, quoted), expected);
}

void TestTools::str2Html_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Empty or all-blank text gives a single &nbsp;, so three blanks do not become three entities.
    // In text with other characters, the rows expect one entity for each blank.
    QTest::newRow("empty") << ""
                           << "&nbsp;";
    QTest::newRow("blanks only") << "   "
                                 << "&nbsp;";
    QTest::newRow("two blanks") << "a  b"
                                << "a&nbsp;&nbsp;b";
    QTest::newRow("none") << "abc"
                          << "abc";
    QTest::newRow("leading blank") << " a"
                                   << "&nbsp;a";
}

void TestTools::str2Html()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Str2Html(text), expected);
}

void TestTools::dateTime2Db_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Zero stands for no date and is written as NULL, so the day numbered 0 cannot be stored as a
    // date through this function.
    QTest::newRow("zero") << 0.0 << "NULL";
    QTest::newRow("half day") << 45000.5 << "45000.5";
    QTest::newRow("whole") << 45000.0 << "45000";
    QTest::newRow("negative") << -1.25 << "-1.25";
    // The result carries at most 15 significant digits. One third gets 15 decimals, while
    // 45658.3333333333 has 5 digits before the point and so 10 after it.
    QTest::newRow("fifteen digits") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("date and time") << 45658.0 + 1.0 / 3.0 << "45658.3333333333";
    // The switch to exponent form lies between these two rows: 0.00001 is still written plainly,
    // 0.000001 becomes 1E-6.
    QTest::newRow("tiny") << 1e-6 << "1E-6";
    QTest::newRow("small but plain") << 0.00001 << "0.00001";
}

void TestTools::dateTime2Db()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    // French writes a decimal comma. Making it the default locale proves that the SQL text keeps
    // its point whatever the user's settings, since 45000,5 would read as two values in a
    // statement.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QCOMPARE(DateTime2Db(value), expected);
    QLocale::setDefault(QLocale::c());
}

void TestTools::numStr_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << 7 << 2 << "07";
    QTest::newRow("longer than width") << 123 << 2 << "123";
    // Zeros are put in front of the finished text, and the minus sign counts as one of its
    // characters. So -5 is two characters long, and width 3 adds one zero before the sign, giving
    // 0-5.
    QTest::newRow("negative") << -5 << 3 << "0-5";
    QTest::newRow("negative exact") << -5 << 2 << "-5";
    QTest::newRow("width zero") << 42 << 0 << "42";
    QTest::newRow("zero") << 0 << 3 << "000";
}

void TestTools::numStr()
{
    QFETCH(int, value);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(NumStr(value, width), expected);
}

void TestTools::newGuid()
{
    const QString a = GetNewGUID();
    const QString b = GetNewGUID();
    // The expected form is upper-case hexadecimal in groups of 8, 4, 4, 4 and 12, without the
    // braces that QUuid::toString() adds by default. The anchors reject anything around it.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
    QVERIFY(a != b);
}

void TestTools::iif()
{
    // Both value types are tried, QString and int, and both outcomes of the condition, so a swap
    // of the two branches would show up.
    QCOMPARE(IIF(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    QCOMPARE(IIF(false, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("b"));
    QCOMPARE(IIF(true, 1, 2), 1);
    QCOMPARE(IIF(false, 1, 2), 2);
}

void TestTools::extractRGB_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    // Red sits in the lowest byte and blue in the third: 0x00123456 gives red 0x56, green 0x34 and
    // blue 0x12, the reverse of the order in an HTML colour.
    QTest::newRow("bgr order") << 0x00123456 << 0x56 << 0x34 << 0x12;
    QTest::newRow("pure red") << 0x000000FF << 255 << 0 << 0;
    // A system colour is a number to look up, not a mixture. Splitting its raw bytes would give
    // red 15, green 0 and blue 0 instead of 240 for each.
    QTest::newRow("button face") << int(clBtnFace) << 240 << 240 << 240;
    QTest::newRow("highlight") << int(clHighlight) << 0 << 120 << 215;
}

void TestTools::extractRGB()
{
    QFETCH(int, color);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    uint8_t r, g, b;
    ExtractRGB(color, r, g, b);
    QCOMPARE(int(r), red);
    QCOMPARE(int(g), green);
    QCOMPARE(int(b), blue);
    // The triple must agree with ExtractRGB for the same input, system colours included, so the
    // same expected columns serve both functions.
    const TRGBTriple t = ColorToRGBTriple(color);
    QCOMPARE(int(t.rgbtRed), red);
    QCOMPARE(int(t.rgbtGreen), green);
    QCOMPARE(int(t.rgbtBlue), blue);
}

void TestTools::contrastedColor_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("expected");
    // The figure in the row name is the weighted brightness, 0.30 red + 0.59 green + 0.11 blue.
    // For yellow that is 76.5 + 150.45 = 226.95, bright enough for black text.
    QTest::newRow("yellow 226.95") << RGB(255, 255, 0) << 0x000000;
    QTest::newRow("blue 28.05") << RGB(0, 0, 255) << 0xFFFFFF;
    // The weights add up to 1, so a grey's brightness equals its own level. These two rows
    // therefore pin the switch: 128 still gets black, 127 gets white.
    QTest::newRow("grey 128") << RGB(128, 128, 128) << 0x000000;
    QTest::newRow("grey 127") << RGB(127, 127, 127) << 0xFFFFFF;
    QTest::newRow("red 76.5") << RGB(255, 0, 0) << 0xFFFFFF;
    // This row depends on the colour being looked up first. The raw value has a red byte of 5 and
    // nothing else, which would count as dark and give white.
    QTest::newRow("window") << int(clWindow) << 0x000000;
    QTest::newRow("highlight") << int(clHighlight) << 0xFFFFFF;
}

void TestTools::contrastedColor()
{
    QFETCH(int, color);
    QFETCH(int, expected);
    QCOMPARE(GetContrastedColor(color), expected);
}

void TestTools::hls_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("luminance");
    QTest::addColumn<int>("saturation");
    // All three results use a scale of 0 to 240 rather than degrees or per cent. Green's hue of
    // 120 degrees becomes 120 / 360 * 240 = 80, and a pure colour's luminance is 255 * 240 / 510 =
    // 120.
    QTest::newRow("red") << RGB(255, 0, 0) << 0 << 120 << 240;
    QTest::newRow("green") << RGB(0, 255, 0) << 80 << 120 << 240;
    QTest::newRow("blue") << RGB(0, 0, 255) << 160 << 120 << 240;
    QTest::newRow("yellow") << RGB(255, 255, 0) << 40 << 120 << 240;
    // A grey has no hue, and 160 is returned in its place. That is also the hue of blue, so a
    // caller must look at saturation 0 to tell them apart.
    QTest::newRow("white") << RGB(255, 255, 255) << 160 << 240 << 0;
    QTest::newRow("black") << RGB(0, 0, 0) << 160 << 0 << 0;
    QTest::newRow("dark red, luminance rounded") << RGB(128, 0, 0) << 0 << 61 << 240;
    QTest::newRow("cornflower") << RGB(100, 149, 237) << 146 << 159 << 191;
    QTest::newRow("brick") << RGB(200, 100, 50) << 13 << 118 << 144;
}

void TestTools::hls()
{
    QFETCH(int, color);
    QFETCH(int, hue);
    QFETCH(int, luminance);
    QFETCH(int, saturation);
    int h, l, s;
    ColorRGBToHLS(color, h, l, s);
    QCOMPARE(h, hue);
    QCOMPARE(l, luminance);
    QCOMPARE(s, saturation);
    // Other colours lose detail in whole steps of 0 to 240. Cornflower's luminance is (237 + 100)
    // * 240 / 510, about 158.6, and is held as 159, so an exact return is not asked of it.
    if (saturation == 0 || luminance == 120) // the pure colours and greys come back exactly
        QCOMPARE(ColorHLSToRGB(h, l, s), color);
}

void TestTools::brightenColor_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("expected");
    QTest::newRow("red") << RGB(255, 0, 0) << RGB(255, 225, 224);
    QTest::newRow("green") << RGB(0, 255, 0) << RGB(224, 255, 225);
    // Hue and saturation are kept and the luminance is replaced. Dark red and pure red share hue 0
    // and saturation 240, so both end as the same pale red.
    QTest::newRow("dark red keeps hue") << RGB(128, 0, 0) << RGB(255, 225, 224);
    QTest::newRow("cornflower") << RGB(100, 149, 237) << RGB(228, 236, 251);
    QTest::newRow("highlight blue") << RGB(0, 120, 215) << RGB(224, 242, 255);
    // The luminance is set rather than raised, so black and white meet at the same grey: 225 * 255
    // / 240 is about 239. White actually gets darker.
    QTest::newRow("black") << RGB(0, 0, 0) << RGB(239, 239, 239);
    QTest::newRow("white") << RGB(255, 255, 255) << RGB(239, 239, 239);
}

void TestTools::brightenColor()
{
    QFETCH(int, color);
    QFETCH(int, expected);
    QCOMPARE(GetBrightenColor(color), expected);
    int h, l, s;
    ColorRGBToHLS(GetBrightenColor(color), h, l, s);
    // The result is converted back to check its luminance. One step of tolerance is allowed
    // because the RGB bytes were rounded on the way.
    QVERIFY(qAbs(l - 225) <= 1);
    // Unlike the contrast and HTML functions, this one refuses a system colour instead of looking
    // it up. The check does not depend on the row and is repeated for each.
    QVERIFY_THROWS_EXCEPTION(ERangeError, GetBrightenColor(clBtnFace));
}

void TestTools::colorToHtml_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pure red") << 0x0000FF << "#FF0000";
    // The bytes swap places: 0x0A0B0C holds blue 0A, green 0B and red 0C, and HTML wants red
    // first, hence #0C0B0A.
    QTest::newRow("byte order") << 0x0A0B0C << "#0C0B0A";
    QTest::newRow("upper case") << 0xFF8000 << "#0080FF";
    QTest::newRow("system colour") << int(clBtnFace) << "#F0F0F0";
}

void TestTools::colorToHtml()
{
    QFETCH(int, color);
    QFETCH(QString, expected);
    QCOMPARE(ColorToHtml1(color), expected);
}

void TestTools::restTimestampRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("full") << "2025-03-07T09:05:00.123Z" << EncodeDateTime(2025, 3, 7, 9, 5, 0, 123);
    QTest::newRow("date only") << "2025-03-07" << EncodeDate(2025, 3, 7);
    // Parts that are absent or not numeric take defaults instead of failing: year 1899, month 1,
    // day 1, time zero. The row with "abcd" shows that the parts which can be read are kept.
    QTest::newRow("empty") << "" << EncodeDate(1899, 1, 1);
    QTest::newRow("up to the hour") << "2025-03-07T09" << EncodeDateTime(2025, 3, 7, 9, 0, 0, 0);
    // The digits after the point are read as a plain count of milliseconds, so ".1" means 1 ms and
    // not a tenth of a second.
    QTest::newRow("one millisecond digit") << "2025-03-07T09:05:00.1" << EncodeDateTime(2025, 3, 7, 9, 5, 0, 1);
    // Text after the milliseconds is ignored, an offset included: 09:05 with +02:00 stays 09:05
    // and is not moved to 07:05.
    QTest::newRow("no Z, trailing text") << "2025-03-07T09:05:00.123+02:00" << EncodeDateTime(2025, 3, 7, 9, 5, 0, 123);
    QTest::newRow("year not a number") << "abcd-03-07" << EncodeDate(1899, 3, 7);
    QTest::newRow("before the epoch with time") << "1899-12-29T06:00:00.000Z" << -1.25;
}

void TestTools::restTimestampRead()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(RestTimestamp2DateTime(text), expected);
}

void TestTools::restTimestampReadErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("range");
    // The month's two characters are "-1" here. A negative part raises ERangeError, whereas a part
    // that is merely too large for the calendar or the clock raises EConvertError.
    QTest::newRow("negative month") << "2025--1-07" << true;
    QTest::newRow("month 13") << "2025-13-07" << false;
    QTest::newRow("hour 25") << "2025-03-07T25:00:00.000Z" << false;
}

void TestTools::restTimestampReadErrors()
{
    QFETCH(QString, text);
    QFETCH(bool, range);
    if (range)
        QVERIFY_THROWS_EXCEPTION(ERangeError, RestTimestamp2DateTime(text));
    else
        QVERIFY_THROWS_EXCEPTION(EConvertError, RestTimestamp2DateTime(text));
}

void TestTools::restTimestampWrite_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    const double day = EncodeDate(2025, 1, 1);
    QTest::newRow("7 ms past midnight") << day + 7.0 / 86400000.0 << "2025-01-01T00:00:00.007Z";
    QTest::newRow("encoded 7 ms") << EncodeDateTime(2025, 1, 1, 0, 0, 0, 7) << "2025-01-01T00:00:00.007Z";
    // A day has 86400000 ms. 6.6 ms rounds to 7, where truncation would give 6 and would also lose
    // a millisecond whenever a double lies just below the intended value.
    QTest::newRow("rounded, not truncated") << day + 6.6 / 86400000.0 << "2025-01-01T00:00:00.007Z";
    // What is missing to midnight is 0.0000000001 day, or about 0.009 ms. Rounding reaches 24:00,
    // so the carry has to move the date on as well.
    QTest::newRow("rounds into the next day") << day + 0.9999999999 << "2025-01-02T00:00:00.000Z";
    QTest::newRow("example") << EncodeDateTime(2025, 3, 7, 9, 5, 0, 0) << "2025-03-07T09:05:00.000Z";
    QTest::newRow("last millisecond") << EncodeDateTime(2025, 12, 31, 23, 59, 59, 999) << "2025-12-31T23:59:59.999Z";
    // Before day 0 the whole part counts backwards but the fraction still runs forward from
    // midnight. So -1.25 is 29 December 1899 plus a quarter of a day, 06:00, not 18:00 on the
    // 28th.
    QTest::newRow("before the epoch") << -1.25 << "1899-12-29T06:00:00.000Z";
}

void TestTools::restTimestampWrite()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(DateTime2RestTimestamp(value), expected);
    // Reading the text and writing it again must reproduce it, which ties the reader and the
    // writer to the same rounding and the same rule for negative values.
    QCOMPARE(DateTime2RestTimestamp(RestTimestamp2DateTime(expected)), expected);
}

void TestTools::decodeAndQDateTime()
{
    int y, m, d, h, n, s, ms;
    DecodeDateTime(EncodeDateTime(2024, 2, 29, 13, 14, 15, 16), y, m, d, h, n, s, ms);
    QCOMPARE(QList<int>({y, m, d, h, n, s, ms}), QList<int>({2024, 2, 29, 13, 14, 15, 16}));
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2.
    QCOMPARE(EncodeDate(1899, 12, 30), 0.0);
    QCOMPARE(EncodeDate(1900, 1, 1), 2.0);
    // 2025 is no leap year, unlike 2024 above, and hour 24 is refused rather than carried into the
    // next day.
    QVERIFY_THROWS_EXCEPTION(EConvertError, EncodeDate(2025, 2, 29));
    QVERIFY_THROWS_EXCEPTION(EConvertError, EncodeTime(24, 0, 0, 0));

    const QDateTime q(QDate(2025, 3, 7), QTime(9, 5, 0, 7), Qt::UTC);
    const double v = QDateTimeToDateTime(q);
    QCOMPARE(v, EncodeDateTime(2025, 3, 7, 9, 5, 0, 7));
    QCOMPARE(DateTimeToQDateTime(v, QTimeZone::utc()), q);
    QCOMPARE(DateTimeToQDateTime(-1.25, QTimeZone::utc()), QDateTime(QDate(1899, 12, 29), QTime(6, 0), Qt::UTC));
}

void TestTools::textIsSensical_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blankRequired");
    QTest::addColumn<bool>("expected");
    // The decision rests on how many different characters occur, not on the length: eight are
    // enough here.
    QTest::newRow("eight distinct") << "abcdefgh" << false << true;
    QTest::newRow("eight distinct, blank required") << "abcdefgh" << true << false;
    QTest::newRow("four distinct") << "aaaa bbbb cccc" << false << false;
    QTest::newRow("change of disk") << "Change of disk 12" << true << true;
    // When a blank is required, one at the very start spoils the text even though more blanks
    // follow between the words.
    QTest::newRow("leading blank") << " Reboot server A" << true << false;
    QTest::newRow("leading blank, not required") << " Reboot server A" << false << true;
    // Upper and lower case count as one, so these 14 characters give only 7 different ones, one
    // too few.
    QTest::newRow("case folded") << "aAbBcCdDeEfFgG" << false << false;
    // The eight accented letters would be enough by themselves. The result is false because they
    // are left out, which leaves only a, b and c with the blank.
    QTest::newRow("accents skipped") << "éèàùçâêî abc" << false << false;
    QTest::newRow("blanks only") << "        " << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestTools::textIsSensical()
{
    QFETCH(QString, text);
    QFETCH(bool, blankRequired);
    QFETCH(bool, expected);
    QCOMPARE(TextIsSensical(text, blankRequired), expected);
}

void TestTools::validEmail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain") << "john.doe@example.com" << true;
    QTest::newRow("case ignored") << "John.Doe@Example.COM" << true;
    QTest::newRow("plus and percent") << "a+b%c@sub.example.co.uk" << true;
    QTest::newRow("one-letter top level") << "a@b.c" << false;
    QTest::newRow("no at") << "john.example.com" << false;
    QTest::newRow("blank inside") << "john doe@example.com" << false;
    QTest::newRow("trailing blank") << "john@example.com " << false;
    QTest::newRow("accented") << "josé@example.com" << false;
    QTest::newRow("two ats") << "a@b@example.com" << false;
    QTest::newRow("empty") << "" << false;
    // PCRE: '$' matches before a final line feed.
    QTest::newRow("final line feed") << "john@example.com\n" << true;
    QTest::newRow("line feed inside") << "john@example.com\nx" << false;
}

void TestTools::validEmail()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsValidEmail(text), expected);
}

void TestTools::ip4Address_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain") << "192.168.1.1" << true;
    QTest::newRow("256") << "10.0.0.256" << false;
    QTest::newRow("five parts") << "1.2.3.4.5" << true;
    QTest::newRow("inside text") << "host 10.1.2.3" << true;
    QTest::newRow("three parts") << "1.2.3" << false;
    // A match has to begin and end at a word boundary. This also rules out 256, since neither 25
    // nor 56 can be taken from it alone.
    QTest::newRow("glued to a letter") << "a1.2.3.4" << false;
    QTest::newRow("first part 256") << "256.1.1.1" << false;
    QTest::newRow("leading zeros") << "010.001.1.1" << true;
    QTest::newRow("empty") << "" << false;
}

void TestTools::ip4Address()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsIp4Address(text), expected);
}

void TestTools::getValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("before");
    QTest::addColumn<int>("expected");
    QTest::newRow("used") << "12/48" << true << 12;
    QTest::newRow("total") << "12/48" << false << 48;
    QTest::newRow("no slash, before") << "48" << true << -1;
    // Without a slash the whole text counts as the part after it, while the part before it is
    // missing and gives -1.
    QTest::newRow("no slash, after") << "48" << false << 48;
    QTest::newRow("empty before") << "/48" << true << -1;
    QTest::newRow("empty after") << "12/" << false << -1;
    QTest::newRow("not numbers") << "a/b" << true << -1;
    // The text is cut at the first slash, which leaves "2/3". That is not a number, so the result
    // is -1 and not 3.
    QTest::newRow("second slash") << "1/2/3" << false << -1;
    QTest::newRow("empty text") << "" << false << -1;
}

void TestTools::getValue()
{
    QFETCH(QString, text);
    QFETCH(bool, before);
    QFETCH(int, expected);
    QCOMPARE(GetValue(text, before), expected);
}

void TestTools::timeZones()
{
    const double winterNoon = EncodeDateTime(2025, 1, 15, 12, 0, 0, 0);
    // The 7 ms are there to show that the conversion to UTC keeps milliseconds.
    const double summerNoon = EncodeDateTime(2025, 7, 15, 12, 0, 0, 7);

    SetZone("UTC");
    QCOMPARE(GetTimeZoneKeyName(), QStringLiteral("Coordinated Universal Time"));
    QCOMPARE(LocalToUTC(summerNoon), summerNoon);

    SetZone("Europe/Paris");
    const QString name = GetTimeZoneKeyName();
    QVERIFY(!name.isEmpty());
    QVERIFY(name.size() <= 32);
    QVERIFY(name != QStringLiteral("Coordinated Universal Time"));
    // Paris is one hour ahead of UTC in January and two in July, so the offset must come from the
    // date converted and not from today's. Comparing the written text makes the check exact to the
    // millisecond.
    QCOMPARE(DateTime2RestTimestamp(LocalToUTC(winterNoon)), QStringLiteral("2025-01-15T11:00:00.000Z"));
    QCOMPARE(DateTime2RestTimestamp(LocalToUTC(summerNoon)), QStringLiteral("2025-07-15T10:00:00.007Z"));

    SetZone("America/New_York");
    QCOMPARE(DateTime2RestTimestamp(LocalToUTC(winterNoon)), QStringLiteral("2025-01-15T17:00:00.000Z"));
    // The zone is still New York here. If NowUTC() returned local time, the difference would be
    // 240 or 300 minutes, far beyond the 5 allowed for the time between the two clock readings.
    const double diffMinutes = (NowUTC() - QDateTimeToDateTime(QDateTime::currentDateTimeUtc())) * 24.0 * 60.0;
    QVERIFY2(qAbs(diffMinutes) < 5.0, qPrintable(QString::number(diffMinutes)));
}

void TestTools::iniReadCount_data()
{
    QTest::addColumn<QString>("stored"); // null: no key
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("traced");
    QTest::newRow("absent") << QString() << 0 << false;
    // A negative count becomes 0 without a warning. Only a value above 1000 is both cut to 1000
    // and reported.
    QTest::newRow("negative") << QStringLiteral("-3") << 0 << false;
    QTest::newRow("ordinary") << QStringLiteral("12") << 12 << false;
    QTest::newRow("at the bound") << QStringLiteral("1000") << 1000 << false;
    QTest::newRow("past the bound") << QStringLiteral("1001") << 1000 << true;
    QTest::newRow("largest integer") << QStringLiteral("2147483647") << 1000 << true;
}

void TestTools::iniReadCount()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    QFETCH(bool, traced);
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("counts.ini")));
    // A null QString leaves the key out of the file altogether, which is how the "absent" row
    // differs from one with a stored value.
    if (!stored.isNull())
        ini.writeString(QStringLiteral("List"), QStringLiteral("Nb"), stored);
    QStringList warnings;
    DbugSetCaptureHook([&warnings](const tyDebugMessage &m) {
        if (m.Kind == mtWarning)
            warnings << m.Text;
    });
    // The hook holds a reference to the local list, and QCOMPARE returns from the function when it
    // fails. The guard removes the hook on every way out, before the list is destroyed.
    auto unhook = qScopeGuard([] { DbugSetCaptureHook({}); });
    QCOMPARE(IniReadCount(ini, QStringLiteral("List"), QStringLiteral("Nb")), expected);
    QCOMPARE(warnings.size(), traced ? 1 : 0);
    // The warning has to name the stored value and the ini file, so that a reader of the trace can
    // find the entry that was cut.
    if (traced)
        QVERIFY(warnings.at(0).contains(stored) && warnings.at(0).contains(ini.fileName()));
}

QTEST_GUILESS_MAIN(TestTools)
#include "tst_tools.moc"

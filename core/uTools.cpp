/*
 * Holds the common conversions and helpers: texts, colours, date-times, time zones, and the clock,
 * random and sleep sources. A date-time is a double counting days from kEpoch; the encoders end in
 * ComposeDateTime and the decoders start from Split, so those two must stay inverse to each other.
 * Colours keep red in the low byte, and the HLS pair works on a 0 to 240 scale. The only state
 * that callers can change is the three replaceable functions near the end, which stand in for the
 * clock, the random generator and the sleep when set.
 */
#include "core/uTools.h"

#include "core/DbugIntf.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cmath>

// Trims what the class library's Trim trims: every character up to the blank.
QString TrimCtl(const QString &pText)
{
    qsizetype b = 0;
    qsizetype e = pText.size();
    while (b < e && pText.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && pText.at(e - 1).unicode() <= 0x20)
        --e;
    return pText.mid(b, e - b);
}

namespace {

constexpr qint64 kMSecsPerDay = 86400000;
// Day 0 of the date-times here; 1 January 1900 is therefore day 2.
const QDate kEpoch(1899, 12, 30);

// General number form: at most 15 significant digits, exponent only for very
// large or very small magnitudes ("1E-6", "1E20").
QString FloatToStr(double pValue)
{
    // Zero leaves first because the logarithm below has no finite value for it.
    if (pValue == 0)
        return QStringLiteral("0");
    const double a = std::fabs(pValue);
    QString s;
    if (a >= 1e-5 && a < 1e15) {
        // Decimals are what remains of 15 digits: 1234.5 has log10 of about 3.09, so 4 integer
        // digits and 11 decimals.
        const int intDigits = int(std::floor(std::log10(a))) + 1;
        s = QString::number(pValue, 'f', std::max(0, 15 - intDigits));
        // Rounding may carry into one more integer digit; 'g' cleans it up then.
        const QString g = QString::number(pValue, 'g', 15);
        // 'g' turns to an exponent below 1e-4 or when rounding reaches 1e15. The fixed form is
        // then kept: 0.00005 loses its trailing zeros, while "1000000000000000" has no point and
        // must keep its zeros.
        if (!g.contains(QLatin1Char('e')))
            s = g;
        else if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        return s;
    }
    // One digit before the point and 14 after make 15. 1e20 comes as "1.00000000000000e+20";
    // stripping the mantissa and reading the exponent as a number gives "1E20".
    s = QString::number(pValue, 'e', 14);
    const qsizetype ePos = s.indexOf(QLatin1Char('e'));
    QString mantissa = s.left(ePos);
    const int exponent = s.mid(ePos + 1).toInt();
    while (mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    if (mantissa.endsWith(QLatin1Char('.')))
        mantissa.chop(1);
    return mantissa + QLatin1Char('E') + QString::number(exponent);
}

// The default Windows colour scheme, indexed by system colour number
// (0x00BBGGRR). There is no desktop to ask on this platform.
constexpr TColor kSysColors[] = {
    0xC8C8C8, // scroll bar
    0x000000, // background
    0xD1B499, // active caption
    0xDBCDBF, // inactive caption
    0xF0F0F0, // menu
    0xFFFFFF, // window
    0x646464, // window frame
    0x000000, // menu text
    0x000000, // window text
    0x000000, // caption text
    0xB4B4B4, // active border
    0xFCF7F4, // inactive border
    0xABABAB, // application workspace
    0xD77800, // highlight
    0xFFFFFF, // highlight text
    0xF0F0F0, // button face
    0xA0A0A0, // button shadow
    0x6D6D6D, // grey text
    0x000000, // button text
    0x000000, // inactive caption text
    0xFFFFFF, // button highlight
    0x696969, // 3D dark shadow
    0xE3E3E3, // 3D light
    0x000000, // info text
    0xE1FFFF, // info background
    0x000000, // (unused)
    0xCC6600, // hot light
    0xEAD1B9, // gradient active caption
    0xF2E4D7, // gradient inactive caption
    0xFF9933, // menu highlight
    0xF0F0F0, // menu bar
};

// The class library's HLS conversion: 0 to 240 for hue, luminance and
// saturation, worked in floating point and rounded like its Round.
constexpr double HLSMAX = 240;
constexpr double RGBMAX = 255;
// The hue given to greys, which have none of their own: 160.
constexpr double HLS_UNDEFINED = HLSMAX * 2 / 3;

// Halves go to the even neighbour (2.5 gives 2), as the class library's Round does.
int RoundEven(double pValue)
{
    // nearbyint follows the current rounding mode, which is half-to-even by default.
    return int(std::nearbyint(pValue));
}

// Gives one colour component, still on the 0 to 240 scale, from the low and high levels pN1 and
// pN2. It rises over hues 0 to 40, stays high to 120, falls until 160 and is low after that. The
// callers shift the hue by 80 either way, hence the single wrap at each end. With levels 0 and
// 240, hue 20 gives 120.5, rounded to 120.
int HueToRGB(double pN1, double pN2, double pHue)
{
    if (pHue < 0)
        pHue += HLSMAX;
    if (pHue > HLSMAX)
        pHue -= HLSMAX;
    double v;
    if (pHue < HLSMAX / 6)
        v = pN1 + ((pN2 - pN1) * pHue + HLSMAX / 12) / (HLSMAX / 6);
    else if (pHue < HLSMAX / 2)
        v = pN2;
    else if (pHue < HLSMAX * 2 / 3)
        v = pN1 + ((pN2 - pN1) * (HLSMAX * 2 / 3 - pHue) + HLSMAX / 12) / (HLSMAX / 6);
    else
        v = pN1;
    return RoundEven(v);
}

// pPos counts from 1. A field that is missing or not a number takes the default, so a shortened
// text still reads; a number outside the word range throws.
int ReadField(const QString &pText, int pPos, int pLength, int pDefault)
{
    bool ok = false;
    const int v = pText.mid(pPos - 1, pLength).toInt(&ok, 10);
    if (!ok)
        return pDefault;
    // The fields are words in the date routines.
    if (v < 0 || v > 65535)
        throw ERangeError(QStringLiteral("Erreur de vérification d'étendue"));
    return v;
}

} // namespace

// ---- texts -----------------------------------------------------------------

bool Str2Bool(const QString &pText)
{
    // The match is on the whole text, case included and untrimmed: "yes" and "Yes " are both
    // false.
    static const QStringList yes = {QStringLiteral("Virtual"),      QStringLiteral("Virtuel"), QStringLiteral("Active"),
                                    QStringLiteral("Actif"),        QStringLiteral("Yes"),     QStringLiteral("Oui"),
                                    QStringLiteral("Cloud / SaaS"), QStringLiteral("VIP")};
    return yes.contains(pText, Qt::CaseSensitive);
}

QString Str2Db(const QString &pText, bool pQuoted)
{
    // Trimming only decides whether the text counts as empty; otherwise the text goes on with its
    // outer blanks. Quoted, O'Neil becomes 'O''Neil'.
    if (TrimCtl(pText).isEmpty())
        return pQuoted ? QStringLiteral("NULL") : QString();
    if (!pQuoted)
        return pText;
    QString t = pText;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString Str2Html(const QString &pText)
{
    // Blank text still yields one non-breaking space, so the result is never empty.
    if (TrimCtl(pText).isEmpty())
        return QStringLiteral("&nbsp;");
    QString t = pText;
    return t.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
}

QString DateTime2Db(TDateTime pDateTime)
{
    // Zero stands for "no date", so midnight of 30 December 1899 itself cannot be written as a
    // number.
    if (pDateTime == 0)
        return QStringLiteral("NULL");
    return FloatToStr(pDateTime).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString GetNewGUID()
{
    const QUuid id = QUuid::createUuid();
    if (id.isNull())
        return QString();
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString NumStr(int32_t pValue, int pWidth)
{
    QString s = QString::number(pValue);
    // Only pads: a number longer than the width is returned whole, so 12345 at width 4 stays
    // "12345".
    while (s.size() < pWidth)
        s.prepend(QLatin1Char('0'));
    return s;
}

QString IIF(bool pCondition, const QString &pTrue, const QString &pFalse)
{
    return pCondition ? pTrue : pFalse;
}

int32_t IIF(bool pCondition, int32_t pTrue, int32_t pFalse)
{
    return pCondition ? pTrue : pFalse;
}

bool TextIsSensical(const QString &pText, bool pBlankRequired)
{
    if (TrimCtl(pText).isEmpty())
        return false;
    // Collects the distinct counted characters in order of first appearance, letters in lower
    // case. Accented letters and punctuation are ignored. "Hello World" yields h, e, l, o, blank,
    // w, r, d: exactly the 8 required below.
    QString seen;
    for (QChar c : pText) {
        const char16_t u = c.unicode();
        const bool counted =
            u == u' ' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!counted)
            continue;
        const QChar key = (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 32)) : c;
        if (!seen.contains(key))
            seen += key;
    }
    if (seen.size() < 8)
        return false;
    // The front of the collected characters is the first counted one in the text, so a text whose
    // first counted character is a blank fails even when it holds enough others.
    if (pBlankRequired)
        return seen.contains(QLatin1Char(' ')) && seen.front() != QLatin1Char(' ');
    return true;
}

bool IsValidEmail(const QString &pText)
{
    // PCRE semantics: '$' also matches before a final line feed, so
    // "a@b.com\n" passes, as it always has.
    static const QRegularExpression re(QStringLiteral("^[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(pText).hasMatch();
}

bool IsIp4Address(const QString &pText)
{
    // Not anchored: a dotted quad anywhere between word boundaries passes.
    static const QRegularExpression re(
        QStringLiteral("\\b(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\."
                       "(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.(25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(pText).hasMatch();
}

// Reads one side of "a/b": "3/10" gives 3 before and 10 after. Without a slash the whole text
// counts as the part after, and the part before is missing. A missing or non-numeric part gives
// -1.
int32_t GetValue(const QString &pText, bool pBefore)
{
    const qsizetype slash = pText.indexOf(QLatin1Char('/'));
    QString part;
    if (pBefore)
        part = slash < 0 ? QString() : pText.left(slash);
    else
        part = slash < 0 ? pText : pText.mid(slash + 1);
    bool ok = false;
    const int v = part.toInt(&ok, 10);
    return ok ? v : -1;
}

// ---- colours ---------------------------------------------------------------

TColor ColorToRGB(TColor pColor)
{
    // A negative value is a system colour whose low byte is the table index: index 5 gives white.
    // An index past the table gives black.
    if (pColor >= 0)
        return pColor;
    const int index = pColor & 0xFF;
    if (index < int(std::size(kSysColors)))
        return kSysColors[index];
    return 0;
}

TColor RGB(int pRed, int pGreen, int pBlue)
{
    // The masks keep each component in its own byte, so a value above 255 wraps instead of
    // spilling into its neighbour: 256 becomes 0. Pure red is 0x0000FF.
    return TColor((pRed & 0xFF) | ((pGreen & 0xFF) << 8) | ((pBlue & 0xFF) << 16));
}

void ExtractRGB(TColor pColor, uint8_t &pRed, uint8_t &pGreen, uint8_t &pBlue)
{
    // System colours must be resolved before the bytes are taken, as their low byte is an index
    // and not a red level.
    const TColor c = ColorToRGB(pColor);
    pRed = uint8_t(c & 0xFF);
    pGreen = uint8_t((c >> 8) & 0xFF);
    pBlue = uint8_t((c >> 16) & 0xFF);
}

TRGBTriple ColorToRGBTriple(TColor pColor)
{
    TRGBTriple t;
    ExtractRGB(pColor, t.rgbtRed, t.rgbtGreen, t.rgbtBlue);
    return t;
}

TColor GetContrastedColor(TColor pColor)
{
    uint8_t r, g, b;
    ExtractRGB(pColor, r, g, b);
    // Weighted brightness, cut at half of 255. Pure red gives 76.5 and gets white; pure green
    // gives 150.45 and gets black.
    const double y = 0.3 * r + 0.59 * g + 0.11 * b;
    return y > 127.5 ? TColor(0x000000) : TColor(0xFFFFFF);
}

// Expects a plain colour: the bytes are read as they are and system colours are not resolved. Pure
// red gives hue 0, luminance 120 and saturation 240.
void ColorRGBToHLS(TColor pRGB, int &pHue, int &pLuminance, int &pSaturation)
{
    const double r = pRGB & 0xFF;
    const double g = (pRGB >> 8) & 0xFF;
    const double b = (pRGB >> 16) & 0xFF;
    const double cMax = std::max({r, g, b});
    const double cMin = std::min({r, g, b});
    const double l = ((cMax + cMin) * HLSMAX + RGBMAX) / (2 * RGBMAX);
    pLuminance = RoundEven(l);
    // Greys must leave here, since the spread that the hue divides by is zero, and for black so is
    // the sum that the saturation divides by.
    if (cMax == cMin) {
        pHue = RoundEven(HLS_UNDEFINED);
        pSaturation = 0;
        return;
    }
    // The unrounded luminance picks the branch.
    const double s = l <= HLSMAX / 2
                         ? ((cMax - cMin) * HLSMAX + (cMax + cMin) / 2) / (cMax + cMin)
                         : ((cMax - cMin) * HLSMAX + (2 * RGBMAX - cMax - cMin) / 2) / (2 * RGBMAX - cMax - cMin);
    // Each delta is the component's distance from the largest one, scaled to a sixth of the
    // circle: 0.5 for the largest component and 40.5 for the smallest.
    const double spread = cMax - cMin;
    const double rDelta = ((cMax - r) * (HLSMAX / 6) + spread / 2) / spread;
    const double gDelta = ((cMax - g) * (HLSMAX / 6) + spread / 2) / spread;
    const double bDelta = ((cMax - b) * (HLSMAX / 6) + spread / 2) / spread;
    double h;
    // The largest component picks the base: red 0, green 80, blue 160, with ties going to the
    // earlier one. Magenta takes the red branch, gets 0.5 - 40.5 = -40 and is wrapped below to
    // 200.
    if (r == cMax)
        h = bDelta - gDelta;
    else if (g == cMax)
        h = HLSMAX / 3 + rDelta - bDelta;
    else
        h = 2 * HLSMAX / 3 + gDelta - rDelta;
    if (h < 0)
        h += HLSMAX;
    if (h > HLSMAX)
        h -= HLSMAX;
    pHue = RoundEven(h);
    pSaturation = RoundEven(s);
}

TColor ColorHLSToRGB(int pHue, int pLuminance, int pSaturation)
{
    double r, g, b;
    // Without saturation the hue is ignored and the three components are equal.
    if (pSaturation == 0) {
        r = g = b = pLuminance * RGBMAX / HLSMAX;
    } else {
        // magic2 is the high level and magic1 the low one, set evenly around the luminance. Hue 0,
        // luminance 120, saturation 240 gives 240.5 and -0.5.
        const double magic2 = pLuminance <= HLSMAX / 2
                                  ? (pLuminance * (HLSMAX + pSaturation) + HLSMAX / 2) / HLSMAX
                                  : pLuminance + pSaturation - (pLuminance * pSaturation + HLSMAX / 2) / HLSMAX;
        const double magic1 = 2.0 * pLuminance - magic2;
        r = (HueToRGB(magic1, magic2, pHue + HLSMAX / 3) * RGBMAX + HLSMAX / 2) / HLSMAX;
        g = (HueToRGB(magic1, magic2, pHue) * RGBMAX + HLSMAX / 2) / HLSMAX;
        b = (HueToRGB(magic1, magic2, pHue - HLSMAX / 3) * RGBMAX + HLSMAX / 2) / HLSMAX;
    }
    // The limit is tested before rounding. Pure red reaches 255.5 here, which would round to 256
    // and be masked to 0 by RGB.
    const auto component = [](double pValue) { return pValue > RGBMAX ? 255 : RoundEven(pValue); };
    return RGB(component(r), component(g), component(b));
}

TColor GetBrightenColor(TColor pColor)
{
    // System colours are refused, not resolved; a caller holding one must pass it through
    // ColorToRGB first.
    if (pColor < 0)
        throw ERangeError(QStringLiteral("Erreur de vérification d'étendue"));
    int h, l, s;
    ColorRGBToHLS(pColor, h, l, s);
    // Hue and saturation stay and only the luminance is replaced, whatever it was. All greys
    // therefore end as the same one, 0xEFEFEF (225 * 255 / 240, rounded to 239).
    return ColorHLSToRGB(h, 225, s);
}

QString ColorToHtml1(TColor pColor)
{
    uint8_t r, g, b;
    ExtractRGB(pColor, r, g, b);
    // HTML puts red first, the reverse of the stored hex order: 0xD77800 becomes "#0078D7".
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// ---- date-times ------------------------------------------------------------

TDateTime EncodeDate(int pYear, int pMonth, int pDay)
{
    const QDate d(pYear, pMonth, pDay);
    // QDate accepts years outside 1 to 9999, so the year needs its own test.
    if (pYear < 1 || pYear > 9999 || !d.isValid())
        throw EConvertError(
            QStringLiteral("Argument incorrect pour le codage de la date (%1-%2-%3)").arg(pYear).arg(pMonth).arg(pDay));
    return double(kEpoch.daysTo(d));
}

TDateTime EncodeTime(int pHour, int pMinute, int pSecond, int pMilliSecond)
{
    if (pHour < 0 || pHour > 23 || pMinute < 0 || pMinute > 59 || pSecond < 0 || pSecond > 59 || pMilliSecond < 0 ||
        pMilliSecond > 999)
        throw EConvertError(QStringLiteral("Argument incorrect pour le codage de l'heure (%1:%2:%3.%4)")
                                .arg(pHour)
                                .arg(pMinute)
                                .arg(pSecond)
                                .arg(pMilliSecond));
    // The largest sum is 86399999, which fits an int, so the result stays below 1. Noon gives 0.5.
    return double(((pHour * 60 + pMinute) * 60 + pSecond) * 1000 + pMilliSecond) / double(kMSecsPerDay);
}

// Day -1 at 06:00 (0.25) gives -1.25, which Split takes apart again. Adding would give -0.75,
// which reads as day 0 at 18:00.
TDateTime ComposeDateTime(TDateTime pDate, TDateTime pTime)
{
    // Before the epoch the fraction still counts forward from midnight.
    return pDate < 0 ? pDate - pTime : pDate + pTime;
}

TDateTime EncodeDateTime(int pYear, int pMonth, int pDay, int pHour, int pMinute, int pSecond, int pMilliSecond)
{
    return ComposeDateTime(EncodeDate(pYear, pMonth, pDay), EncodeTime(pHour, pMinute, pSecond, pMilliSecond));
}

namespace {

void Split(TDateTime pDateTime, qint64 &pDays, qint64 &pMSecs)
{
    // Rounding to whole milliseconds comes before the split, so a value a hair short of midnight
    // moves to the next day as a whole. Date and time then agree, and the milliseconds never reach
    // a full day.
    const qint64 total = std::llround(pDateTime * double(kMSecsPerDay));
    pDays = total / kMSecsPerDay; // towards zero: -1.25 is 29 December 1899, 06:00
    pMSecs = std::abs(total) % kMSecsPerDay;
}

} // namespace

void DecodeDate(TDateTime pDateTime, int &pYear, int &pMonth, int &pDay)
{
    qint64 days, ms;
    Split(pDateTime, days, ms);
    kEpoch.addDays(days).getDate(&pYear, &pMonth, &pDay);
}

void DecodeTime(TDateTime pDateTime, int &pHour, int &pMinute, int &pSecond, int &pMilliSecond)
{
    qint64 days, ms;
    Split(pDateTime, days, ms);
    pMilliSecond = int(ms % 1000);
    ms /= 1000;
    pSecond = int(ms % 60);
    ms /= 60;
    pMinute = int(ms % 60);
    pHour = int(ms / 60);
}

void DecodeDateTime(TDateTime pDateTime, int &pYear, int &pMonth, int &pDay, int &pHour, int &pMinute, int &pSecond,
                    int &pMilliSecond)
{
    DecodeDate(pDateTime, pYear, pMonth, pDay);
    DecodeTime(pDateTime, pHour, pMinute, pSecond, pMilliSecond);
}

QDateTime DateTimeToQDateTime(TDateTime pDateTime, const QTimeZone &pZone)
{
    qint64 days, ms;
    Split(pDateTime, days, ms);
    // The value is taken as wall-clock time in pZone; nothing is converted.
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)), pZone);
}

TDateTime QDateTimeToDateTime(const QDateTime &pDateTime)
{
    // Takes the date and time as the QDateTime shows them in its own zone; the offset is dropped.
    const double date = double(kEpoch.daysTo(pDateTime.date()));
    const double time = double(pDateTime.time().msecsSinceStartOfDay()) / double(kMSecsPerDay);
    return ComposeDateTime(date, time);
}

TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

// Separators are not checked, only positions count. "2024-03-05" alone gives midnight of that day,
// and an empty text gives 1 January 1899. A month of 13 still throws, from EncodeDate.
TDateTime RestTimestamp2DateTime(const QString &pText)
{
    // Fixed positions of YYYY-MM-DDTHH:MM:SS.mmmZ; the zone is the text's own.
    const int year = ReadField(pText, 1, 4, 1899);
    const int month = ReadField(pText, 6, 2, 1);
    const int day = ReadField(pText, 9, 2, 1);
    const int hour = ReadField(pText, 12, 2, 0);
    const int minute = ReadField(pText, 15, 2, 0);
    const int second = ReadField(pText, 18, 2, 0);
    const int msec = ReadField(pText, 21, 3, 0);
    return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, msec));
}

QString DateTime2RestTimestamp(TDateTime pDateTime)
{
    int y, m, d, h, n, s, ms;
    DecodeDateTime(pDateTime, y, m, d, h, n, s, ms);
    // The "Z" is only appended: the value must already be in UTC, for instance from LocalToUTC or
    // NowUTC.
    return NumStr(y, 4) + QLatin1Char('-') + NumStr(m, 2) + QLatin1Char('-') + NumStr(d, 2) + QLatin1Char('T') +
           NumStr(h, 2) + QLatin1Char(':') + NumStr(n, 2) + QLatin1Char(':') + NumStr(s, 2) + QLatin1Char('.') +
           NumStr(ms, 3) + QLatin1Char('Z');
}

// ---- time zones ------------------------------------------------------------

namespace {

// Compares identifiers, not offsets, so a zone that merely stands at zero in winter is not taken
// for UTC.
bool IsUtcZone(const QTimeZone &pZone)
{
    static const QStringList utcIds = {
        QStringLiteral("UTC"),       QStringLiteral("Etc/UTC"),       QStringLiteral("Etc/UCT"),
        QStringLiteral("UCT"),       QStringLiteral("Etc/Universal"), QStringLiteral("Universal"),
        QStringLiteral("Etc/Zulu"),  QStringLiteral("Zulu"),          QStringLiteral("UTC+00:00"),
        QStringLiteral("Etc/GMT"),   QStringLiteral("GMT"),           QStringLiteral("Etc/GMT+0"),
        QStringLiteral("Etc/GMT-0"), QStringLiteral("Etc/GMT0"),      QStringLiteral("Etc/Greenwich")};
    return utcIds.contains(QString::fromLatin1(pZone.id()));
}

} // namespace

QString GetTimeZoneKeyName()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid())
        return QString();
    // The name LocalToUTC knows as "no conversion needed".
    if (IsUtcZone(zone))
        return QStringLiteral("Coordinated Universal Time");
    // The standard-time name is asked for whatever the season, so the result does not change with
    // summer time.
    QString name = zone.displayName(QTimeZone::StandardTime, QTimeZone::LongName);
    const qsizetype nul = name.indexOf(QChar(0));
    if (nul >= 0)
        name.truncate(nul);
    return name.left(32);
}

TDateTime LocalToUTC(TDateTime pDateTime)
{
    if (GetTimeZoneKeyName() == QLatin1String("Coordinated Universal Time"))
        return pDateTime;
    // The offset is the one in force at that local moment, so summer and winter dates of one zone
    // can shift differently. With an offset of 7200 seconds, 14:00 becomes 12:00.
    const QDateTime local = DateTimeToQDateTime(pDateTime, QTimeZone::systemTimeZone());
    const qint64 offsetMs = qint64(local.offsetFromUtc()) * 1000;
    qint64 days, ms;
    // The shift starts again from the original value and not from local, whose time Qt may move
    // when it falls into the hour skipped in spring. In UTC no such hour exists.
    Split(pDateTime, days, ms);
    // Work on whole milliseconds so the subtraction adds no rounding noise.
    const QDateTime shifted =
        QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC).addMSecs(-offsetMs);
    return QDateTimeToDateTime(shifted);
}

namespace {
// Replacements for the clock, the random source and the sleep; empty means the real one. They are
// process-wide and unlocked, so set them before other threads use the functions below.
std::function<TDateTime()> gNowUTCClock;
std::function<int(int)> gRandomSource;
std::function<void(int)> gSleepHook;
} // namespace

TDateTime NowUTC()
{
    if (gNowUTCClock)
        return gNowUTCClock();
    return LocalToUTC(Now());
}

// An empty function brings the system clock back. The replacement must return UTC, as NowUTC hands
// its value on unchanged.
void SetNowUTCClock(std::function<TDateTime()> pClock)
{
    gNowUTCClock = std::move(pClock);
}

int RandomInt(int pBound)
{
    // Results run from 0 to pBound - 1, so a bound of 1 or less leaves only 0 and asks neither
    // source. It also keeps the clamp's limits in order.
    if (pBound <= 1)
        return 0;
    if (gRandomSource)
        return std::clamp(gRandomSource(pBound), 0, pBound - 1);
    return int(QRandomGenerator::global()->bounded(pBound));
}

void SetRandomSource(std::function<int(int)> pSource)
{
    gRandomSource = std::move(pSource);
}

void SleepMs(int pMs)
{
    // The hook gets every value, zero and negative included. The real sleep needs the test, since
    // a negative number cast to unsigned would wait for a very long time.
    if (gSleepHook)
        gSleepHook(pMs);
    else if (pMs > 0)
        QThread::msleep(ulong(pMs));
}

void SetSleepHook(std::function<void(int)> pHook)
{
    gSleepHook = std::move(pHook);
}

int IniReadCount(const IniFile &pIni, const QString &pSection, const QString &pKey, int pLimit)
{
    const int n = pIni.readInteger(pSection, pKey, 0);
    // Caps a count read from the file and leaves a warning: 500 with a limit of 100 is traced and
    // gives 100.
    if (n > pLimit) {
        SendDebugWarning(QStringLiteral("[%1] %2 = %3 in %4: only the first %5 are read.")
                             .arg(pSection, pKey)
                             .arg(n)
                             .arg(pIni.fileName())
                             .arg(pLimit));
        return pLimit;
    }
    // A negative count reads as none, so callers can loop up to the result directly.
    return std::max(0, n);
}

#pragma once
// Small stateless helpers shared by every program: yes-words, SQL literals,
// HTML cells, padded numbers, GUIDs, colours, date-times and service
// timestamps, time zones, plausibility and address tests.
//
// A date-time is a day count since 30 December 1899, the fraction being the
// time of day. A colour is a Windows colour value: 0x00BBGGRR for an RGB
// colour, negative for a system colour.
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <functional>

using TDateTime = double;
using TColor = int32_t;

struct TRGBTriple
{
    uint8_t rgbtBlue = 0;
    uint8_t rgbtGreen = 0;
    uint8_t rgbtRed = 0;
};

// ---- texts -----------------------------------------------------------------
bool Str2Bool(const QString &pText);
// Trims what the class library's Trim trims: every character up to the blank.
QString TrimCtl(const QString &pText);
QString Str2Db(const QString &pText, bool pQuoted);
QString Str2Html(const QString &pText);
QString DateTime2Db(TDateTime pDateTime);
QString GetNewGUID();
QString NumStr(int32_t pValue, int pWidth);
QString IIF(bool pCondition, const QString &pTrue, const QString &pFalse);
int32_t IIF(bool pCondition, int32_t pTrue, int32_t pFalse);
bool TextIsSensical(const QString &pText, bool pBlankRequired);
bool IsValidEmail(const QString &pText);
bool IsIp4Address(const QString &pText);
int32_t GetValue(const QString &pText, bool pBefore);

// ---- colours ---------------------------------------------------------------
// System colours resolve to the values of the default Windows colour scheme.
TColor ColorToRGB(TColor pColor);
void ExtractRGB(TColor pColor, uint8_t &pRed, uint8_t &pGreen, uint8_t &pBlue);
TRGBTriple ColorToRGBTriple(TColor pColor);
TColor GetContrastedColor(TColor pColor);
TColor GetBrightenColor(TColor pColor);
QString ColorToHtml1(TColor pColor);
// The classic HLS model, 0 to 240 for each of hue, luminance and saturation.
void ColorRGBToHLS(TColor pRGB, int &pHue, int &pLuminance, int &pSaturation);
TColor ColorHLSToRGB(int pHue, int pLuminance, int pSaturation);
// The colour value of red, green and blue (0 to 255 each).
TColor RGB(int pRed, int pGreen, int pBlue);

// ---- date-times ------------------------------------------------------------
// Encoding raises EConvertError for a date or time that does not exist.
TDateTime EncodeDate(int pYear, int pMonth, int pDay);
TDateTime EncodeTime(int pHour, int pMinute, int pSecond, int pMilliSecond);
TDateTime EncodeDateTime(int pYear, int pMonth, int pDay, int pHour, int pMinute, int pSecond, int pMilliSecond);
// The date and time parts joined, also for days before 30 December 1899.
TDateTime ComposeDateTime(TDateTime pDate, TDateTime pTime);
// Splitting rounds to the nearest millisecond (a time that rounds up to
// midnight belongs to the next day).
void DecodeDateTime(TDateTime pDateTime, int &pYear, int &pMonth, int &pDay, int &pHour, int &pMinute, int &pSecond,
                    int &pMilliSecond);
void DecodeDate(TDateTime pDateTime, int &pYear, int &pMonth, int &pDay);
void DecodeTime(TDateTime pDateTime, int &pHour, int &pMinute, int &pSecond, int &pMilliSecond);
// Calendar parts of pDateTime, read in the given zone (local time by default).
QDateTime DateTimeToQDateTime(TDateTime pDateTime, const QTimeZone &pZone = QTimeZone::systemTimeZone());
// The calendar parts of pDateTime as it stands, its own zone or Qt::TimeSpec.
TDateTime QDateTimeToDateTime(const QDateTime &pDateTime);
// The current local date and time.
TDateTime Now();

TDateTime RestTimestamp2DateTime(const QString &pText);
QString DateTime2RestTimestamp(TDateTime pDateTime);

// ---- counts read from files ----------------------------------------------------
class IniFile;
// A count stored in a settings file ("Nb") that drives a loop: below 0 reads as
// 0, and past pLimit it is cut to pLimit with a trace line, so that a damaged
// or hostile file cannot keep a program looping or allocating for ever.
inline constexpr int cMaxIniCount = 1000;
int IniReadCount(const IniFile &pIni, const QString &pSection, const QString &pKey, int pLimit = cMaxIniCount);

// ---- time zones ------------------------------------------------------------
QString GetTimeZoneKeyName();
TDateTime LocalToUTC(TDateTime pDateTime);
TDateTime NowUTC();
// Tests: the clock NowUTC reads instead of the system's (empty: the system's again).
void SetNowUTCClock(std::function<TDateTime()> pClock);

// ---- randomness ------------------------------------------------------------
// A number from 0 to pBound - 1 (0 when pBound is 1 or less): key padding,
// pauses between refused exports.
int RandomInt(int pBound);
// Tests: the source RandomInt draws from (empty: the system's generator again).
void SetRandomSource(std::function<int(int pBound)> pSource);

// ---- pauses ----------------------------------------------------------------
// Blocks the calling thread pMs milliseconds.
void SleepMs(int pMs);
// Tests: what SleepMs does instead of sleeping (empty: the real sleep again).
void SetSleepHook(std::function<void(int pMs)> pHook);

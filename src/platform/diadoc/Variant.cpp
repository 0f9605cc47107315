/*
 * Implements a dynamically typed value of the emulated client and its conversions. Each accessor
 * switches on the stored kind and either converts, raises "Invalid use of Null" for Null, or
 * raises "Type mismatch" as a core::Error. Dates come out as text through vbDateText and go back
 * in through parseDateText. That function reads the Russian day.month.year form by hand first and
 * falls back to ISO dates, rejecting years below 100. Nothing is an Object kind holding no object,
 * kept apart from Null and Empty.
 */
#include "Variant.h"

#include <utility>

#include "base/DateFormat.h"
#include "base/Error.h"

using namespace Qt::StringLiterals;

namespace platform::diadoc {

namespace {

constexpr int kTypeMismatch = 13;
constexpr int kInvalidUseOfNull = 94;
// The first year a date value can hold.
constexpr int kFirstYear = 100;

[[noreturn]] void typeMismatch()
{
    throw core::Error(kTypeMismatch, u"Type mismatch"_s);
}

[[noreturn]] void invalidUseOfNull()
{
    throw core::Error(kInvalidUseOfNull, u"Invalid use of Null"_s);
}

} // namespace

Variant Variant::null()
{
    Variant v;
    v.m_kind = Kind::Null;
    return v;
}

Variant Variant::nothing()
{
    // Nothing is an Object variant with an empty pointer, which typeName reports as "Nothing"
    // rather than "Object".
    return Variant(std::shared_ptr<Object>());
}

Variant::Variant(bool value)
    : m_kind(Kind::Boolean)
    , m_bool(value)
{
}

Variant::Variant(int value)
    : m_kind(Kind::Integer)
    , m_integer(value)
{
}

Variant::Variant(qint64 value)
    : m_kind(Kind::Integer)
    , m_integer(value)
{
}

Variant::Variant(double value)
    : m_kind(Kind::Double)
    , m_double(value)
{
}

Variant::Variant(QDateTime value)
    : m_kind(Kind::Date)
    , m_date(std::move(value))
{
}

Variant::Variant(QString value)
    : m_kind(Kind::Text)
    , m_text(std::move(value))
{
}

Variant::Variant(std::shared_ptr<Object> value)
    : m_kind(Kind::Object)
    , m_object(std::move(value))
{
}

bool Variant::toBool() const
{
    // Numbers are true when not zero. Text must spell True or False in any case: "TRUE" gives
    // true, "yes" a type mismatch. Dates and objects never convert.
    switch (m_kind) {
    case Kind::Empty:
        return false;
    case Kind::Null:
        // invalidUseOfNull never returns, so no case falls through into the next one.
        invalidUseOfNull();
    case Kind::Boolean:
        return m_bool;
    case Kind::Integer:
        return m_integer != 0;
    case Kind::Double:
        return m_double != 0.0;
    case Kind::Text:
        if (m_text.compare(u"True"_s, Qt::CaseInsensitive) == 0)
            return true;
        if (m_text.compare(u"False"_s, Qt::CaseInsensitive) == 0)
            return false;
        typeMismatch();
    case Kind::Date:
    case Kind::Object:
        break;
    }
    typeMismatch();
}

QString Variant::toText() const
{
    switch (m_kind) {
    case Kind::Empty:
        return {};
    case Kind::Null:
        invalidUseOfNull();
    case Kind::Boolean:
        return m_bool ? u"True"_s : u"False"_s;
    case Kind::Integer:
        return QString::number(m_integer);
    case Kind::Double:
        // Fifteen significant digits: 0.1 + 0.2 prints as "0.3" rather than its longer binary
        // expansion.
        return QString::number(m_double, 'g', 15);
    case Kind::Date:
        return vbDateText(m_date);
    case Kind::Text:
        return m_text;
    case Kind::Object:
        break;
    }
    typeMismatch();
}

double Variant::toDouble() const
{
    switch (m_kind) {
    case Kind::Empty:
        return 0.0;
    case Kind::Null:
        invalidUseOfNull();
    case Kind::Boolean:
        return m_bool ? -1.0 : 0.0;
    case Kind::Integer:
        return static_cast<double>(m_integer);
    case Kind::Double:
        return m_double;
    case Kind::Text: {
        bool ok = false;
        const double value = m_text.trimmed().toDouble(&ok);
        if (ok)
            return value;
        break;
    }
    case Kind::Date:
    case Kind::Object:
        break;
    }
    typeMismatch();
}

QDateTime Variant::toDate() const
{
    switch (m_kind) {
    case Kind::Null:
        invalidUseOfNull();
    case Kind::Date:
        return m_date;
    case Kind::Text: {
        const QDateTime value = parseDateText(m_text);
        if (value.isValid())
            return value;
        break;
    }
    case Kind::Empty:
        // Empty converts to 30.12.1899 at midnight, while numbers do not convert to dates at all.
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Double:
    case Kind::Object:
        break;
    }
    typeMismatch();
}

QString Variant::typeName() const
{
    switch (m_kind) {
    case Kind::Empty:
        return u"Empty"_s;
    case Kind::Null:
        return u"Null"_s;
    case Kind::Boolean:
        return u"Boolean"_s;
    case Kind::Integer:
        return u"Long"_s;
    case Kind::Double:
        return u"Double"_s;
    case Kind::Date:
        return u"Date"_s;
    case Kind::Text:
        return u"String"_s;
    case Kind::Object:
        // An Object kind with no pointer is Nothing.
        return m_object ? u"Object"_s : u"Nothing"_s;
    }
    return {};
}

QString vbDateText(const QDateTime& value)
{
    // A midnight value prints the date alone in core::kDateFormat; any other time adds it, as in
    // "05.03.2024 14:07:09".
    if (value.time() == QTime(0, 0))
        return value.date().toString(core::kDateFormat);
    return value.toString(u"dd.MM.yyyy HH:mm:ss"_s);
}

namespace {

// Reads `min` to `max` ASCII digits at the position; false when fewer are there.
bool readDigits(QStringView text, qsizetype& position, int min, int max, int& value)
{
    value = 0;
    int count = 0;
    // Stops after max digits even when more follow, so the caller decides what may come next;
    // value restarts from zero on each call.
    while (count < max && position < text.size() && text[position] >= u'0' && text[position] <= u'9') {
        value = value * 10 + (text[position].unicode() - u'0');
        ++position;
        ++count;
    }
    return count >= min;
}

bool readChar(QStringView text, qsizetype& position, char16_t c)
{
    if (position >= text.size() || text[position] != c)
        return false;
    ++position;
    return true;
}

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    // Space and the ASCII controls from tab through carriage return.
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

// The Russian form: day, month and a four-digit year, then optionally the time as hours and
// minutes, with or without seconds, after blanks. Read by hand: a run reads this form for every
// document, and a regular expression costs several times as much.
bool readRussian(QStringView text, QDate& date, QTime& time)
{
    qsizetype position = 0;
    int day = 0;
    int month = 0;
    int year = 0;
    if (!readDigits(text, position, 1, 2, day) || !readChar(text, position, u'.')
        || !readDigits(text, position, 1, 2, month) || !readChar(text, position, u'.')
        || !readDigits(text, position, 4, 4, year))
        return false;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Anything after the year must be blanks and then a time. "1.2.2024 9:05" gives 1 February
    // 2024 09:05:00, while "1.2.2024x" and "1.2.20245" fail because no blank follows the year.
    if (position < text.size()) {
        const qsizetype blanks = position;
        while (position < text.size() && isBlank(text[position]))
            ++position;
        if (position == blanks || !readDigits(text, position, 1, 2, hour) || !readChar(text, position, u':')
            || !readDigits(text, position, 1, 2, minute))
            return false;
        // Seconds are optional, but a second colon must be followed by digits, and nothing may
        // trail the time.
        if (readChar(text, position, u':') && !readDigits(text, position, 1, 2, second))
            return false;
        if (position != text.size())
            return false;
    }
    // Out-of-range parts such as 31.02 or 25:00 pass here as invalid QDate or QTime values, which
    // parseDateText then refuses.
    date = QDate(year, month, day);
    time = QTime(hour, minute, second);
    return true;
}

} // namespace

QDateTime parseDateText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The client's date texts follow the Russian settings. Years before 100 lie outside the range
    // of a date value.
    QDate date;
    QTime time;
    // A text with the Russian shape but an impossible date returns invalid at once, without trying
    // ISO.
    if (readRussian(trimmed, date, time)) {
        if (date.year() < kFirstYear || !date.isValid() || !time.isValid())
            return {};
        return QDateTime(date, time);
    }
    QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
    // An ISO text with only a date, such as "2024-03-05", is not a valid QDateTime, so it is read
    // as that day at midnight.
    if (!iso.isValid()) {
        if (const QDate day = QDate::fromString(trimmed, Qt::ISODate); day.isValid())
            iso = QDateTime(day, QTime(0, 0));
    }
    if (!iso.isValid() || iso.date().year() < kFirstYear)
        return {};
    return iso;
}

} // namespace platform::diadoc

#include "DateText.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace core {

QString dateText(const QDate& date)
{
    return date.toString(QString::fromUtf16(kDateFormat));
}

QDate readDate(const QString& text)
{
    // QDate::fromString is lenient where a stored value must not be: "yyyy" takes a sign
    // ("31.12.-2024") and digits of other scripts. Only the form the program writes is a date.
    static const QRegularExpression kStoredForm(
        QRegularExpression::anchoredPattern(u"[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}"_s));
    if (!kStoredForm.match(text).hasMatch())
        return {};
    return QDate(text.mid(6, 4).toInt(), text.mid(3, 2).toInt(), text.left(2).toInt());
}

} // namespace core

/*
 * Turns values into display text: byte counts grouped with the locale's separator, and path bytes
 * decoded by QFile::decodeName.
 */
#include "UiFormat.h"

#include <QFile>
#include <QLocale>

#include "text/TextUtils.h"

QString GroupedNumber(std::uint64_t value) {
    return QString::fromStdString(
        pairsift::FormatGrouped(value, QLocale().groupSeparator().toStdString()));
}

QString PathText(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

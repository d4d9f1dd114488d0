#include "UiFormat.h"

#include <QLocale>

#include "TextUtils.h"

QString GroupedNumber(std::uint64_t value) {
    return QString::fromStdString(
        pairsift::FormatGrouped(value, QLocale().groupSeparator().toStdString()));
}

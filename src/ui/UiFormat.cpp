#include "UiFormat.h"

#include <QLocale>

#include "text/TextUtils.h"

QString GroupedNumber(std::uint64_t value) {
    return QString::fromStdString(
        pairsift::FormatGrouped(value, QLocale().groupSeparator().toStdString()));
}

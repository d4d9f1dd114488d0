/*
 * Builds window fonts at a pixel size. Each font has the asked-for families first, then Korean
 * fallback families, which Qt tries in order.
 */
#include "UiFonts.h"

#include <QStringList>

namespace {

QFont FontOf(const QStringList& families, int pixelSize) {
    QFont font;
    // The fallbacks always follow the caller's families, so they are used only when none of those
    // is installed.
    font.setFamilies(families + QStringList{QStringLiteral("NanumGothic"),
                                            QStringLiteral("Noto Sans CJK KR"),
                                            QStringLiteral("UnDotum")});
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

QFont GulimFont(int pixelSize) {
    return FontOf({QStringLiteral("Gulim"), QString::fromUtf8("굴림")}, pixelSize);
}

QFont DotumFont(int pixelSize) {
    return FontOf({QStringLiteral("Dotum"), QString::fromUtf8("돋움")}, pixelSize);
}

QFont TahomaFont(int pixelSize) {
    return FontOf({QStringLiteral("Tahoma")}, pixelSize);
}

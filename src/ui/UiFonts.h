#pragma once

#include <QFont>

// The window fonts, by the names a Korean desktop knows, falling back to any
// installed font that shows Hangul.
QFont GulimFont(int pixelSize);
QFont DotumFont(int pixelSize);
QFont TahomaFont(int pixelSize);

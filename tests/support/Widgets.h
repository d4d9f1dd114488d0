// Finds a window's controls by their object names, as a user's tools and the
// tests see them; the members behind them are the window's own.
#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace pairsift::test {

template <typename T>
T* Child(const QObject& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromLatin1(name));
    if (child == nullptr) {
        throw std::runtime_error(std::string("no control named ") + name);
    }
    return child;
}

}  // namespace pairsift::test

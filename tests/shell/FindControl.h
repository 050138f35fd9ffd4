#pragma once

#include <QObject>

#include <stdexcept>
#include <string>

namespace licytex {

// The control of that object name and type below root; throws (failing the test) when there is none.
template <class T>
T& FindControl(const QObject& root, const char* name)
{
    T* control = root.findChild<T*>(QString::fromLatin1(name));
    if (!control)
        throw std::runtime_error(std::string("no control named ") + name);
    return *control;
}

}  // namespace licytex

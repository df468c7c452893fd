#pragma once

#include <QString>

#include <exception>
#include <utility>

// The one place where an error of an event handler is caught: where the event
// was dispatched. No exception ever unwinds through a Qt frame.

// The text the error box shows: a full stop is added when the message is not
// empty and its last character sorts after ".".
QString ErrorDisplayText(const QString& Message);

// The default error display: a modal message box with an error icon and an
// OK button. Runs a nested event loop, so timers keep ticking meanwhile.
void ShowException(const QString& Message) noexcept;

// The message of an error in flight: the text of a std::exception, empty for
// anything else.
QString ErrorMessage(std::exception_ptr Error);

// Runs Handler; an error it raises is shown by the default error display and
// the event loop goes on with whatever state the handler left.
template <class F>
void Dispatch(F&& Handler) noexcept
{
    try {
        std::forward<F>(Handler)();
    } catch (...) {
        ShowException(ErrorMessage(std::current_exception()));
    }
}

#pragma once

#include "widgets/EComponent.h"

// The callback sequences that knobs and faders share.
namespace WidgetGestures
{
// A press that starts a drag: begin the gesture, then announce the drag.
inline void startDrag(THUICallback* callback, EComponent* widget)
{
    if (callback == nullptr)
        return;
    callback->beginGesture(widget, widget->getParameterIndex());
    callback->dragStarted(widget, widget->getParameterIndex(), {});
}

inline void endDrag(THUICallback* callback, EComponent* widget)
{
    if (callback == nullptr)
        return;
    callback->dragEnded(widget, widget->getParameterIndex());
    callback->endGesture(widget, widget->getParameterIndex());
}

// Reset to the parameter's default inside one complete gesture. Returns false without a callback,
// which leaves the widget untouched (the default comes from the callback).
inline bool resetToDefault(THUICallback* callback, EComponent* widget, float& value)
{
    if (callback == nullptr)
        return false;
    const int index = widget->getParameterIndex();
    value = callback->getDefaultValue(index);
    callback->beginGesture(widget, index);
    callback->dragStarted(widget, index, {});
    callback->valueChanged(widget, index, value);
    callback->dragEnded(widget, index);
    callback->endGesture(widget, index);
    return true;
}
} // namespace WidgetGestures

/*
 * Tracks a drag so host refreshes are refused until release, brackets the drag as one host gesture
 * through WidgetGestures, and reports hover, wheel steps and double-click resets to the callback.
 */
#include "widgets/DragWidget.h"

#include "widgets/WidgetGestures.h"

bool DragWidget::refreshFromHost(bool notify)
{
    // While the user drags, the host's value would overwrite the one being set.
    if (dragging)
        return false;
    return EComponent::refreshFromHost(notify);
}

void DragWidget::mouseEnter(const juce::MouseEvent&)
{
    if (callback != nullptr)
        callback->componentEntered(this, parameterIndex);
    repaintWidget();
}

void DragWidget::mouseExit(const juce::MouseEvent&)
{
    if (callback != nullptr)
        callback->componentExited(this, parameterIndex);
    repaintWidget();
}

void DragWidget::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    dragging = true;
    lastPosition = event.mouseDownPosition.roundToInt();
    WidgetGestures::startDrag(callback, this);
}

void DragWidget::mouseUp(const juce::MouseEvent&)
{
    // Cleared before the enabled check, so a widget disabled mid-drag takes host values again.
    dragging = false;
    if (!isEnabled())
        return;
    WidgetGestures::endDrag(callback, this);
}

void DragWidget::mouseDoubleClick(const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    if (WidgetGestures::resetToDefault(callback, this, value))
        repaintWidget();
}

void DragWidget::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    applyWheelStep(event, wheel);
}

#pragma once

// Told when the dimmed plate under an open overlay is clicked; the overlay then closes.
class BackgroundPlateDelegate
{
public:
    virtual ~BackgroundPlateDelegate() = default;
    virtual void backgroundClicked() = 0;
};

#pragma once
// The seam between long operations below the windows and the bar a window shows.
// A routine given no progress (nullptr) reports nothing.

class IProgressBar
{
public:
    virtual ~IProgressBar() = default;
    virtual void setRange(int pMin, int pMax) = 0;
    virtual void setPosition(int pPos) = 0;
    virtual int minimum() const = 0;
    virtual void setVisible(bool pVisible) = 0;
};

// Lets the event loop repaint and run timers without taking user input,
// so no second action can start in the middle of a long one.
void PumpEvents();

#pragma once

namespace vestra {

// The Export Manager page's progress bar and "&Cancel Export" button as the
// performance reports drive them. The report sets the range and shows both;
// its caller hides them again.
class ReportProgress {
public:
    virtual ~ReportProgress() = default;

    virtual void setMinimum(float minimum) = 0;
    virtual void setMaximum(float maximum) = 0;
    virtual void setValue(float value) = 0;
    virtual float maximum() const = 0;
    virtual float value() const = 0;
    // Makes the bar and the button visible and the button enabled.
    virtual void show() = 0;
    // Hides both (the report's caller does, when the report returns).
    virtual void hide() = 0;

    // One step: the value grows by 1 while it is below the maximum.
    void step()
    {
        if (maximum() > value())
            setValue(value() + 1);
    }
};

// A progress bar without a window: keeps the figures (tests, benchmarks).
class MemoryProgress : public ReportProgress {
public:
    void setMinimum(float minimum) override { m_minimum = minimum; }
    void setMaximum(float maximum) override { m_maximum = maximum; }
    void setValue(float value) override { m_value = value; }
    float maximum() const override { return m_maximum; }
    float value() const override { return m_value; }
    void show() override { m_shown = true; }
    void hide() override { m_shown = false; }

    float minimum() const { return m_minimum; }
    bool shown() const { return m_shown; }

private:
    float m_minimum = 0;
    float m_maximum = 100;
    float m_value = 0;
    bool m_shown = false;
};

} // namespace vestra

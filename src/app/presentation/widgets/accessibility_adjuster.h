#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace trovaleza {

// A number changed by fixed steps with two buttons: minus, the value's text, plus. It keeps no
// value of its own: each press reports the new value (clamped to min..max, not rounded to the
// step) through onChanged, and the owner sets the control again with setValue().
class AccessibilityAdjuster : public QWidget {
    Q_OBJECT
public:
    struct Config {
        double value = 0.0;
        double min = 0.0;
        double max = 1.0;
        double step = 0.1;
        QString label;
        std::function<void(double)> onChanged;
    };

    explicit AccessibilityAdjuster(Config config, QWidget* parent = nullptr);

    // The owner's new value and its text.
    void setValue(double value, const QString& label);

    double value() const { return m_config.value; }
    QString label() const;
    QToolButton* minusButton() const { return m_minus; }
    QToolButton* plusButton() const { return m_plus; }

private:
    void refresh();
    void report(double next);

    Config m_config;
    QToolButton* m_minus = nullptr;
    QLabel* m_label = nullptr;
    QToolButton* m_plus = nullptr;
};

} // namespace trovaleza

// Small builders shared by the panels: a group of radio buttons whose ids are the values they
// store, so a panel's initialisation is "check the button whose id is the setting", and a push
// button that is never an auto-default one.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <initializer_list>
#include <utility>

class QLayout;
class QLineEdit;
class QPushButton;

// Adds one radio per (text, value) to `layout` and to a new exclusive group owned by `owner`.
QButtonGroup* AddRadios(QWidget* owner, QLayout* layout, std::initializer_list<std::pair<const char*, int>> radios);
// Checks the button of `value`, or none when no button has that value.
void CheckRadio(QButtonGroup* group, int value);
// A push button that does not make itself the dialog's default button when it takes the focus.
QPushButton* MakeButton(const char* text, QWidget* owner);

// Number fields are as wide as the widest text of their kind, so no digit is hidden.
// The widest read-out of a count, of N significant digits (sign, point, exponent), in the
// program's number forms.
inline constexpr const char* WidestCount = "4294967295";
inline constexpr const char* WidestOf3Digits = "-8.88e+888";
inline constexpr const char* WidestOf4Digits = "-8.888e+888";
inline constexpr const char* WidestOf10Digits = "-8.888888888e+888";
// The width `edit` needs to show `text` whole, with its frame and margins.
int LineEditWidthFor(const QLineEdit* edit, const QString& text);
// Gives `edit` at least the width of the widest of `samples`.
void FitLineEditTo(QLineEdit* edit, std::initializer_list<const char*> samples);
// A read-out shows its text from the start, so a text longer than the field loses its end,
// never its first digits; the whole text is in the tooltip.
void ShowReadout(QLineEdit* edit, const QString& text);

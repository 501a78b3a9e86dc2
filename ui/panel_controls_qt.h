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
class QPushButton;

// Adds one radio per (text, value) to `layout` and to a new exclusive group owned by `owner`.
QButtonGroup* AddRadios(QWidget* owner, QLayout* layout, std::initializer_list<std::pair<const char*, int>> radios);
// Checks the button of `value`, or none when no button has that value.
void CheckRadio(QButtonGroup* group, int value);
// A push button that does not make itself the dialog's default button when it takes the focus.
QPushButton* MakeButton(const char* text, QWidget* owner);

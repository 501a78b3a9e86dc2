/*
 * Fills the panel with one word-wrapped label showing PickGroupsMessage; the text is set once,
 * when the panel is built.
 */
#include "ui/message_panel_qt.h"

#include <QLabel>
#include <QVBoxLayout>

#include "operations/pick_groups.h"

CMessagePanel::CMessagePanel(QWidget* owner) : CPanel(PanelKind::Message, owner) {
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(QString::fromUtf8(PickGroupsMessage), this);
  text->setObjectName(QStringLiteral("MessageText"));
  text->setWordWrap(true);
  layout->addWidget(text);
}

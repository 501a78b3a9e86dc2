#include "ui/child_frame_qt.h"

#include "document/tilvax_doc.h"
#include "ui/command_ids.h"
#include "ui/tilvax_view_qt.h"

CChildFrame::CChildFrame(std::unique_ptr<CTilvaxDoc> doc)
    : QMdiSubWindow(nullptr, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      doc_(std::move(doc)),
      view_(new CTilvaxView(doc_.get(), this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(view_);
  setObjectName(QStringLiteral("ChildFrame"));
}

CChildFrame::~CChildFrame() {
  // The view refers to the document, so it goes first.
  delete view_;
  view_ = nullptr;
  doc_.reset();
  // Whichever document was current, none is until a view is drawn or used again: the panels
  // must not act on a document the user did not just touch.
  CurrentDocument = nullptr;
}

bool CChildFrame::OnCommand(int id) {
  if (id != CmdClose) return false;
  close();  // a document is never marked as changed, so nothing is asked
  return true;
}

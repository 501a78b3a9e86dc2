// A document window: one per document, holding the document and its single view. It has no
// minimise or maximise box; its title is the document's title (the file name). Closing it
// destroys the view, then the document.
#pragma once

#include <QMdiSubWindow>
#include <memory>

class CTilvaxDoc;
class CTilvaxView;

// Q_OBJECT so that qobject_cast can tell a frame from another sub-window even while the
// window is being destroyed, when a dynamic_cast would be undefined.
class CChildFrame : public QMdiSubWindow {
  Q_OBJECT

 public:
  explicit CChildFrame(std::unique_ptr<CTilvaxDoc> doc);
  ~CChildFrame() override;

  CTilvaxDoc* Document() const { return doc_.get(); }
  CTilvaxView* View() const { return view_; }
  // The document's and the frame's commands (Close); false for any other.
  bool OnCommand(int id);

 private:
  std::unique_ptr<CTilvaxDoc> doc_;
  CTilvaxView* view_;
};

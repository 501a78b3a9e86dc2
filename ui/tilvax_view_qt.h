// The image view of one document: draws the document's display buffer (bottom-up BGR rows)
// stretched with smooth scaling to the zoomed size, and turns mouse buttons, moves and key
// releases into the mouse-mode operations. It owns Copy, Paste, Reload, Acquire,
// Acquire Repeat, Undo, Redo and Export View.
//
// The first draw or mouse event (and every Paste and Reload) resets the view: the document
// becomes current, the zoom starts at its initial level, and the window moves to the
// workspace's top-left corner. The window's client area always equals the drawn size.
#pragma once

#include <QImage>
#include <QWidget>

#include "display/view_layout.h"

class CTilvaxDoc;
class QPainter;

class CTilvaxView : public QWidget {
 public:
  CTilvaxView(CTilvaxDoc* doc, QWidget* frame);

  CTilvaxDoc* Document() const { return doc_; }
  const ViewState& State() const { return state_; }
  // First use: runs InitView once.
  void EnsureInitialised();
  void InitView();
  // Recomputes the layout, fits the window to it and schedules a repaint.
  void Refresh();
  // The view's commands (Copy, Paste, Reload, Acquire, Acquire Repeat, Undo, Redo, Export
  // View, Export Segments); false for any other.
  bool OnCommand(int id);
  // What the view shows, as an image of its client size on the window's background.
  QImage Picture();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void Layout();
  void FitFrame();
  void Draw(QPainter& painter);
  void Mouse(const QPoint& position);
  void Copy();
  void Paste();
  void Reload();
  void Acquire();
  // Undo (back) or Redo, and the view follows the image put back.
  void StepHistory(bool back);
  void ExportView();

  CTilvaxDoc* doc_;
  ViewState state_;
  int wheelEighths_ = 0;  // wheel turn not yet a whole notch
  // The key last pressed without Ctrl, Alt or Meta: only its release is a key command. The
  // press of an accelerator (Ctrl+A) never reaches the view, its release would.
  int plainKeyPressed_ = 0;
};

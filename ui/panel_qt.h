// The window side of a tool panel: a modeless dialog with its registry caption, placed by the
// application at its registry position relative to its owner when that is free (see
// ui/panel_arrangement.h), destroyed when closed (its slot in the application is a guarded
// pointer, so closing clears it). Panels show no OK or Cancel; Escape closes them like the
// close box.
#pragma once

#include <QDialog>
#include <functional>

#include "model/shell.h"

class CPanel : public QDialog {
 public:
  CPanel(PanelKind kind, QWidget* owner);
  PanelKind Kind() const { return kind_; }
  // Shows the current settings again (the panel's initialisation).
  virtual void Refresh() {}
  // Run once the panel holds its slot, before its first Refresh: the panel's own start work.
  virtual void Opened() {}
  // The registry size, grown to what the layout and the caption need.
  void PrepareSize();
  // What the window manager's frame adds around the client, or an estimate until it has
  // framed the panel.
  QMargins FrameMargins() const;
  // The frame as it stands (or will, once shown), its smallest size, and the registry
  // placement relative to `owner` at the panel's size.
  QRect FrameRect() const;
  QSize MinimumFrameSize() const;
  QRect PreferredFrame(const QWidget* owner) const;
  // Puts the whole frame at `frame`.
  void PlaceFrame(const QRect& frame);
  // The width the title bar needs for the whole caption beside its icon and close box.
  int CaptionWidth() const;
  // Run once when the panel closes, before it is destroyed: the application clears its slot.
  std::function<void()> OnClosed;

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // For panels whose hidden OK makes Enter close them like Escape.
  void CloseOnEnter() { closeOnEnter_ = true; }

 private:
  void KeepFrameOnScreen();

  PanelKind kind_;
  bool closeOnEnter_ = false;
  bool compacted_ = false;
};

// `frame` moved by the least amount that puts it inside `area`; one larger than the area keeps
// its top-left corner on the area's, so its title bar stays reachable.
QRect KeepInside(QRect frame, const QRect& area);

// Dialog units to pixels with the application font's average character size.
QPoint DialogUnitsToPixels(int x, int y);

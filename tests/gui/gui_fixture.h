// The GUI test fixture: a started application on the offscreen platform with a recording
// message hook, and small bitmaps written to files.
#pragma once

#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "document/tilvax_doc.h"
#include "model/settings.h"
#include "ui/child_frame_qt.h"
#include "ui/main_frame_qt.h"
#include "ui/tilvax_app_qt.h"
#include "ui/tilvax_view_qt.h"

// A 24-bit bottom-up bitmap file of width x height whose pixel (x, y) (y from the bottom) has
// the grey level `grey(x, y)`.
std::string WriteGreyBitmap(const std::string& name, int width, int height, const std::function<int(int, int)>& grey);
// A file that does not start with "BM".
std::string WriteNonBitmap(const std::string& name);

class GuiTest : public ::testing::Test {
 protected:
  struct Message {
    std::string Text, Caption;
  };

  void SetUp() override;
  void TearDown() override;

  CMainFrame* Frame() const { return app_->MainFrame(); }
  CTilvaxApp& App() const { return *app_; }
  int WindowCount() const { return int(Frame()->DocumentWindows().size()); }
  CChildFrame* Open(const std::string& path);
  // Ends the application and starts a new one as the program does with these arguments.
  bool StartAgain(const QStringList& files);
  // Dark background with bright squares: a handful of segments at any threshold in between.
  std::string SquaresImage(const std::string& name, int width, int height);

  std::vector<Message> Messages;

 private:
  std::unique_ptr<CTilvaxApp> app_;
};

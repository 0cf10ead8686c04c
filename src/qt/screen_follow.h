// Keeps a full-screen display on every screen while screens come and go:
// the main window full screen on the primary screen, a cover on each other.
#pragma once

#include <QObject>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QScreen;

class ScreenFollow : public QObject {
 public:
  using MakeCover = std::function<std::unique_ptr<QWidget>(QScreen*)>;
  ScreenFollow(QWidget& main, MakeCover makeCover);
  ~ScreenFollow() override;

  // Shows the main window and the covers, and follows the screens from now.
  void Start();
  // Closes the covers and follows no more.
  void Stop();

 private:
  // At once after each change: every screen covered, the primary by main.
  void Follow();

  QWidget& main_;
  MakeCover makeCover_;
  bool following_ = false;
  struct Cover {
    QScreen* screen;
    std::unique_ptr<QWidget> window;
  };
  std::vector<Cover> covers_;
};

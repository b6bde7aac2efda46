#pragma once
// Help topics. Every widget may carry a help context number; F1 opens the help viewer at the
// topic of the focused control, or of its nearest enclosing widget that has one. The pages
// are HTML compiled into the program (docs/help/, resource path ":/help/"): one page
// "topic-<number>.html" per topic and "index.html", the contents.

#include <QUrl>
#include <QWidget>
#include <vector>

class QPushButton;
class QTextBrowser;

namespace ramiflor::platform {

// Every help topic the program's windows use.
inline constexpr int kHelpTopics[] = {3,  17, 19, 23, 24, 33, 44, 54, 55, 65, 68,
                                      72, 73, 76, 79, 81, 82, 83, 84, 85, 87};

// The widget's own help context; 0 removes it.
void SetHelpContext(QWidget* widget, int context);
// The widget's own help context, 0 when it has none.
int HelpContext(const QWidget* widget);
// The help context of widget or of its nearest enclosing widget within its window that has
// one; 0 when none.
int HelpContextFor(const QWidget* widget);

// Registers the help pages with the resource system (idempotent). The pages live in a static
// library, so they must be registered before the first use.
void InitHelpResources();

// Installs the application-wide F1 handler (idempotent; needs the application object).
void InstallHelpHandler();

QUrl HelpContentsUrl();        // qrc:/help/index.html
QUrl HelpTopicUrl(int topic);  // qrc:/help/topic-<topic>.html
bool HelpTopicExists(int topic);

// Opens the help viewer at the page of topic; at the contents when there is no such page.
void ShowHelpTopic(int topic);
// Opens the help viewer at its contents.
void ShowHelpContents();

// The help viewer: a small window of its own, not modal, with Back and Contents.
class THelpViewer : public QWidget {
  Q_OBJECT
 public:
  explicit THelpViewer(QWidget* parent = nullptr);

  void ShowPage(const QUrl& url);
  QTextBrowser* Browser() const { return FBrowser; }

 private:
  QTextBrowser* FBrowser;
  QPushButton* FBack;
  QPushButton* FContents;
};

// The help viewer, once a topic or the contents has been shown; nullptr before and after it
// was closed.
THelpViewer* HelpViewer();

// Test seam: while an instance lives, ShowHelpTopic and ShowHelpContents record what was asked
// for instead of opening the viewer. Instances do not nest.
class ScopedHelpRecorder {
 public:
  static constexpr int kContents = 0;  // recorded for ShowHelpContents

  ScopedHelpRecorder();
  ~ScopedHelpRecorder();
  ScopedHelpRecorder(const ScopedHelpRecorder&) = delete;
  ScopedHelpRecorder& operator=(const ScopedHelpRecorder&) = delete;

  // The topics asked for, in order; kContents for each request of the contents.
  const std::vector<int>& Requests() const { return FRequests; }

 private:
  friend void ShowHelpTopic(int topic);
  friend void ShowHelpContents();
  std::vector<int> FRequests;
};

}  // namespace ramiflor::platform

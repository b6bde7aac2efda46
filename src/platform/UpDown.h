#pragma once
// The up-down spinner paired with a number edit (its associate): two arrow buttons that move
// a position between Min and Max by Increment, without wrapping around, and write it into
// the associate as plain decimal digits. The Up and Down keys in the associate act as the
// arrows.
//
// The spinner writes its associate only when its position changes: setting the position it
// already has leaves the associate's text as it is, whatever that text is. An arrow goes on
// from the number the associate shows when that is a number within the range (the user may
// have typed it), otherwise from the position.
//
// The buttons never take the focus, so clicking them does not make the associate lose it.

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace ramiflor::platform {

class TUpDown : public QWidget {
  Q_OBJECT

 public:
  explicit TUpDown(QWidget* parent = nullptr);

  // Pairs the spinner with an edit (nullptr: none) and writes the position into it.
  void SetAssociate(QLineEdit* associate);
  QLineEdit* Associate() const;

  int Min() const { return FMin; }
  int Max() const { return FMax; }
  int Position() const { return FPosition; }
  int Increment() const { return FIncrement; }
  // A new range keeps the position inside it (a Max below Min is taken as Min).
  void SetMin(int min);
  void SetMax(int max);
  void SetRange(int min, int max);
  // Clamps the value into the range; writes the associate and signals only on a change.
  void SetPosition(int position);
  void SetIncrement(int increment);

  // The arrows (for tests and the keyboard).
  QToolButton* UpButton() const { return FUp; }
  QToolButton* DownButton() const { return FDown; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 public slots:
  void StepUp();
  void StepDown();

 signals:
  void PositionChanged(int position);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Step(int direction);
  void WriteAssociate();

  QPointer<QLineEdit> FAssociate;
  // The same object as a plain QObject, to recognise its events even while it is being
  // destroyed (when it is no longer a line edit).
  const QObject* FAssociateObject = nullptr;
  QToolButton* FUp = nullptr;
  QToolButton* FDown = nullptr;
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  int FIncrement = 1;
};

}  // namespace ramiflor::platform

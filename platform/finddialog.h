#pragma once
// The find dialog: modeless, with the find text, Find Next, and the match-case,
// whole-word and up/down choices. Each press of Find Next puts FindNext among the
// options and emits Find; the handler reads the text and the options and may change
// them. The dialog keeps its text from one opening to the next.
#include <QDialog>
#include <QFlags>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class FindDialog final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY(FindDialog)

 public:
  enum Option { FindNext = 0x1, MatchCase = 0x2, WholeWord = 0x4, Down = 0x8 };
  Q_DECLARE_FLAGS(Options, Option)

  explicit FindDialog(QWidget* parent = nullptr);
  ~FindDialog() override;

  QString FindText() const;
  void SetFindText(const QString& text);

  // MatchCase, WholeWord and Down are the choices shown; FindNext is the dialog's own
  // state, set by each press of Find Next.
  Options options() const;
  void setOptions(Options options);

  // Shows the dialog; when it is open already, only brings it to the front.
  void Execute();

 signals:
  void Find();

 private:
  void PressFindNext();

  QLineEdit* m_findText;
  QPushButton* m_findNext;
  QCheckBox* m_matchCase;
  QCheckBox* m_wholeWord;
  QRadioButton* m_up;
  QRadioButton* m_down;
  bool m_findNextOption = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(FindDialog::Options)

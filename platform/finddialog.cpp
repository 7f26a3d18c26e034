/*
 * Builds the dialog's widgets once and keeps the search choices in them: options() and
 * setOptions() translate between check states and flag bits, and only FindNext lives in a separate
 * member. Typing switches the find button on or off, and its click runs through PressFindNext() to
 * the Find signal, whose handler calls back for text and options.
 */
#include "finddialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("查找"));
  setModal(false);
  setSizeGripEnabled(false);

  auto* label = new QLabel(QStringLiteral("查找内容(&N):"), this);
  m_findText = new QLineEdit(this);
  m_findText->setObjectName(QStringLiteral("FindWhat"));
  label->setBuddy(m_findText);

  m_wholeWord = new QCheckBox(QStringLiteral("全字匹配(&W)"), this);
  m_wholeWord->setObjectName(QStringLiteral("WholeWord"));
  m_matchCase = new QCheckBox(QStringLiteral("区分大小写(&C)"), this);
  m_matchCase->setObjectName(QStringLiteral("MatchCase"));

  auto* direction = new QGroupBox(QStringLiteral("方向"), this);
  // Both radio buttons have the group box as parent, which makes them exclusive: checking one
  // unchecks the other.
  m_up = new QRadioButton(QStringLiteral("向上(&U)"), direction);
  m_up->setObjectName(QStringLiteral("DirectionUp"));
  m_down = new QRadioButton(QStringLiteral("向下(&D)"), direction);
  m_down->setObjectName(QStringLiteral("DirectionDown"));
  m_down->setChecked(true);
  auto* directionRow = new QHBoxLayout(direction);
  directionRow->addWidget(m_up);
  directionRow->addWidget(m_down);

  m_findNext = new QPushButton(QStringLiteral("查找下一个(&F)"), this);
  m_findNext->setObjectName(QStringLiteral("FindNextButton"));
  m_findNext->setDefault(true);
  // The field starts empty and textChanged fires only on a change, so the first state is set by
  // hand.
  m_findNext->setEnabled(false);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  cancel->setObjectName(QStringLiteral("CancelButton"));

  auto* grid = new QGridLayout(this);
  grid->addWidget(label, 0, 0);
  grid->addWidget(m_findText, 0, 1, 1, 2);
  grid->addWidget(m_findNext, 0, 3);
  auto* choices = new QVBoxLayout;
  choices->addWidget(m_wholeWord);
  choices->addWidget(m_matchCase);
  grid->addLayout(choices, 1, 0, 1, 2);
  grid->addWidget(direction, 1, 2);
  grid->addWidget(cancel, 1, 3, Qt::AlignTop);

  // As in the common find dialog, there is nothing to find while the text is empty.
  connect(m_findText, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_findNext->setEnabled(!text.isEmpty()); });
  connect(m_findNext, &QPushButton::clicked, this, &FindDialog::PressFindNext);
  // reject() only hides the dialog, so its text and choices survive until Execute() shows it
  // again.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

FindDialog::~FindDialog() = default;

QString FindDialog::FindText() const { return m_findText->text(); }

// A changed text also emits textChanged, which keeps the find button in step.
void FindDialog::SetFindText(const QString& text) { m_findText->setText(text); }

// With the initial choices, the first press gives FindNext | Down, 0x1 | 0x8 = 0x9.
FindDialog::Options FindDialog::options() const {
  Options result;
  if (m_findNextOption) result |= FindNext;
  if (m_matchCase->isChecked()) result |= MatchCase;
  if (m_wholeWord->isChecked()) result |= WholeWord;
  if (m_down->isChecked()) result |= Down;
  return result;
}

// Replaces the whole set: a flag left out is cleared, FindNext included. Without Down the up
// button is checked, since an exclusive group is switched by checking the other button.
void FindDialog::setOptions(Options options) {
  m_findNextOption = options.testFlag(FindNext);
  m_matchCase->setChecked(options.testFlag(MatchCase));
  m_wholeWord->setChecked(options.testFlag(WholeWord));
  (options.testFlag(Down) ? m_down : m_up)->setChecked(true);
}

void FindDialog::Execute() {
  if (!isVisible()) show();
  raise();
  activateWindow();
  m_findText->setFocus();
  // Typing then replaces the previous text at once.
  m_findText->selectAll();
}

void FindDialog::PressFindNext() {
  if (m_findText->text().isEmpty()) return;
  // Set before the signal, so that a directly connected handler already finds FindNext in
  // options(). It stays set until setOptions() clears it.
  m_findNextOption = true;
  emit Find();
}

#include "editfield.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QObject>

namespace {

class StartShower final : public QObject {
 public:
  explicit StartShower(QLineEdit* field) : QObject(field), m_field(field) {
    field->installEventFilter(this);
    // Without the focus only code changes the text.
    connect(field, &QLineEdit::textChanged, this, [this] {
      if (!m_field->hasFocus()) m_field->setCursorPosition(0);
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A field being destroyed loses the focus too, when it is no QLineEdit any more.
    if (event->type() != QEvent::FocusOut || !qobject_cast<QLineEdit*>(watched)) return false;
    // The field's own context menu takes the focus only for a moment.
    if (static_cast<const QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
      m_field->setCursorPosition(0);
    return false;
  }

 private:
  QLineEdit* m_field;
};

}  // namespace

void ShowStartWhenUnfocused(QLineEdit* field) { new StartShower(field); }

#pragma once
// The two rolling labels of the main window's status strip: each shows the caption of
// one link, keeps the index of the link's target in its "Tag" property, and opens that
// target when pressed.
class QLabel;

inline constexpr char kRollingTagProperty[] = "Tag";

// One tick of the rolling timer over RollingLinks: the right-hand label shows the
// first link of the next two, the left-hand label the second; with too few links left
// the labels stay and the turn starts over. A caption shows as plain text, also in
// the tooltip.
void TurnRollingLabels(QLabel& right, QLabel& left);
// The index that the label's "Tag" property holds (0 before the first turn).
int RollingLabelTag(const QLabel& label);
// Opens the target of the link that the label shows (see OpenRollingLink).
void OpenRollingLabelTarget(const QLabel& label);
// Blue and underlined while the pointer is over the label, black and plain otherwise.
void SetRollingLabelLook(QLabel& label, bool pointerOver);

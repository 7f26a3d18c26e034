#pragma once
// One-line fields that show the start of their text while they do not have the focus,
// as the edit fields of the tool's home platform do: a long path shows its beginning.
class QLineEdit;

void ShowStartWhenUnfocused(QLineEdit* field);

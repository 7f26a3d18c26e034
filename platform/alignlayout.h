#pragma once
// Places a container's children by the dynamic property "align" on each child:
// "top" and "bottom" take the full width first (ordered by their geometry's y: the one
// placed higher sits higher; bottom ones stack upwards from the bottom, the lowest
// lowest), then "left" and "right" take the height left (ordered by x), then the one
// "client" child takes the rest. Children without the property keep their pixel
// position, also when the container grows.
class QWidget;

namespace alignlayout {

// Installs the layout on root and on every widget below it that has aligned
// children and no layout of its own. Call it after the form's widgets exist; the
// containers are laid out at once, so sizes can be read before the window shows.
// Calling it again takes in aligned children added since. A hidden child takes no
// room; showing or hiding one lays its container out again at once.
void apply(QWidget* root);

}  // namespace alignlayout

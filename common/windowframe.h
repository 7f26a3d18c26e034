#pragma once
// The frame that lines the client area of every window of the tool: a top strip
// (PnlTop with Image4, ImgCenter, ImgTopRight), a bottom strip (ImgBottomLeft2,
// ImgBottomLeft, bot), and the borders ImgLeft and ImgRight. Its pictures are drawn at
// their natural size from their top-left corner and cut off at the control's edge.
#include <QString>

class QWidget;

// Creates the frame's pieces as children of form, with their object names and
// alignment, then lays out the whole form (alignlayout::apply). The form's own content
// must be one child aligned "client". The top strip is topHeight pixels high (15, or 11
// on the main window); the bottom strip is named bottomName ("PnlBottom", or "Panel2"
// on the main window).
void InstallWindowFrame(QWidget* form, int topHeight = 15,
                        const QString& bottomName = QStringLiteral("PnlBottom"));

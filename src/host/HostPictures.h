#pragma once

#include <QPixmap>

// The pictures of the splash and About windows, drawn by the program itself.
namespace pictures {

// The company logo: a blue disc with a white "K".
QPixmap companyLogo();
// The room operating unit: a white wall unit with its display and four keys.
QPixmap productPicture();

} // namespace pictures

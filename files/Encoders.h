// The drawing encoded as a file of each format, as Save writes it and Copy
// picture offers it: the formats table (files/Formats.h) names one per row.
#pragma once

#include <vector>

#include "files/Formats.h"

// Pixels only: an uncompressed BMP picture.
bool bmpFile(const PictureSource& source, std::vector<unsigned char>& bytes);
// A lossless PNG picture carrying the drawing.
bool pngFile(const PictureSource& source, std::vector<unsigned char>& bytes);
// An SVG drawing, a shape an element, carrying the drawing.
bool svgFile(const PictureSource& source, std::vector<unsigned char>& bytes);
// A one-page PDF document of vectors, pixels only (files/PdfPicture.h).
bool pdfFile(const PictureSource& source, std::vector<unsigned char>& bytes);

// Seeded random drawings for the tests that save and read drawings back.
#pragma once

#include <functional>
#include <vector>
#include <wx/gdicmn.h>

#include "tests/support/ShapeRecipes.h"

// A drawing of up to 50 shapes of every kind, pen, fill, width, radius and
// colour, around a canvas of `canvas`: some reach past its edges, a few lie
// far outside it, some were dragged by their middle anchor.
std::vector<ShapeRecipe> randomDrawing(unsigned seed, wxSize canvas);

// Runs `check` on one random drawing after another, until one fails.
// OMBREL_SEED=S starts at seed S (1 by default); OMBREL_DRAWINGS=N runs N
// drawings (8 by default). A failure names the variables that replay it.
void forEachRandomDrawing(wxSize canvas,
                          const std::function<void(const std::vector<ShapeRecipe>&)>& check);

#pragma once

#include "core/shared/widgets/custom_scaffold.h"
#include "features/home/presentation/widgets/catalogue_list_options.h"

// The first screen of a signed-in student, always at the bottom of the stack: the welcome header
// (which opens the profile) over the grid of the student's subjects. No title bar.
class HomeScreen : public CustomScaffold {
    Q_OBJECT

public:
    explicit HomeScreen(QWidget* parent = nullptr);

    // The home screen's parameters of the catalogue list.
    static CatalogueListOptions listOptions();
};

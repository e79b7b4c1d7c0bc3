// The additional settings screen: range, ammunition, rebounds, suicide, mines and bushes.
#pragma once

void lisaasetukset();

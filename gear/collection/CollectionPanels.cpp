#include "gear/collection/CollectionPanels.h"

namespace Collection
{
const PanelRow panels[] = {
    { "Marrowby", false, "MarrowbyBG.png", true, false, "722 346 83 53 OstrandPower.png", 4,
      "master 313.5 342 55 54 Knob400.png; bass 421.5 341.5 55 54 Knob400.png; mid 530.5 342 55 54 Knob400.png; treble 639.5 342 54 54 Knob400.png" },
    { "Pellsworth", false, "PellsworthBG.png", true, false, "147.5 342 54 63 OskerinPower.png", 0,
      "presence 303.5 351 52 47 ThoranbyKnob.png; bass 375 351 52 47 ThoranbyKnob.png; mid 446.5 351 52 47 ThoranbyKnob.png; treble 518 351 52 47 ThoranbyKnob.png; gain 589 351 52 47 ThoranbyKnob.png; master 660.5 351 52 47 ThoranbyKnob.png" },
    { "Thoranby", false, "ThoranbyBG.png", true, false, "103 333.5 54 63 OskerinPower.png", 6,
      "presence 294 343.5 52 47 ThoranbyKnob.png; bass 373.5 343.5 52 47 ThoranbyKnob.png; mid 453 344 52 47 ThoranbyKnob.png; treble 532.5 343.5 52 47 ThoranbyKnob.png; master 611 343.5 52 47 ThoranbyKnob.png; gain 691.5 343.5 52 47 ThoranbyKnob.png" },
    { "Sannick", false, "SannickBG.png", true, false, "108.5 344 79 48 SannickPower.png", 0,
      "master 298 350 43 43 BrosmereKnob.png; presence 379.5 350 43 43 BrosmereKnob.png; bass 461 350 43 43 BrosmereKnob.png; mid 543 350 43 43 BrosmereKnob.png; treble 624 350 43 43 BrosmereKnob.png; gain 705 349.5 43 43 BrosmereKnob.png" },
    { "Coskin", false, "CoskinBG.png", false, false, "734.5 332 86 68 CoskinPower.png", 7,
      "gain 194.5 342.5 50 49 CoskinKnob.png; master 263 342.5 50 49 CoskinKnob.png; treble 332 342.5 50 49 CoskinKnob.png; mid 400 342.5 50 49 CoskinKnob.png; bass 469 342.5 50 49 CoskinKnob.png; presence 538 342.5 50 49 CoskinKnob.png; depth 607 342.5 50 49 CoskinKnob.png" },
    { "Harrowmel", false, "HarrowmelBG.png", false, false, "732 340 76 62 HarrowmelPower.png", 6,
      "gain 266 335.5 67 70 SelvorKnob.png; treble 343 335.5 67 70 SelvorKnob.png; mid 420 335.5 67 70 SelvorKnob.png; bass 497 335.5 67 70 SelvorKnob.png; master 574.5 335.5 67 70 SelvorKnob.png; presence 651 335.5 67 70 SelvorKnob.png" },
    { "Baskerel", false, "BaskerelBG.png", true, false, "762 337.5 50 62 WrenfoldPower.png", 7,
      "gain 190.5 336 67 70 BaskerelKnob.png; bass 261.5 335 67 70 BaskerelKnob.png; mid 333 335 67 70 BaskerelKnob.png; treble 404.5 335 67 70 BaskerelKnob.png; depth 476 335 67 70 BaskerelKnob.png; presence 547 335 67 70 BaskerelKnob.png; master 618.5 335 67 70 BaskerelKnob.png" },
    { "Wrenfold", false, "WrenfoldBG.png", false, false, "763 332.5 50 62 WrenfoldPower.png", 1,
      "gain 171.5 331 67 70 BaskerelKnob.png; bass 245.5 331 67 70 BaskerelKnob.png; mid 320.5 331.5 67 70 BaskerelKnob.png; treble 394 331 67 70 BaskerelKnob.png; depth 468.5 331 67 70 BaskerelKnob.png; presence 543 331.5 67 70 BaskerelKnob.png; master 617 331.5 67 70 BaskerelKnob.png" },
    { "Irrimoth", false, "IrrimothBG.png", false, false, "736 338 82 61 IrrimothPower.png", 0,
      "gain 182.5 347.5 52 53 IrrimothKnob.png; bass 262.5 347.5 52 53 IrrimothKnob.png; mid 342.5 347 52 53 IrrimothKnob.png; treble 422.5 347.5 52 53 IrrimothKnob.png; master 502 347.5 52 53 IrrimothKnob.png; presence 582 347.5 52 53 IrrimothKnob.png; depth 662.5 347 52 53 IrrimothKnob.png" },
    { "Mantovel", false, "MantovelBG.png", true, false, "103.5 332.5 54 63 OskerinPower.png", 1,
      "bass 295.5 339 50 51 GudrimKnob.png; mid 374.5 340 50 51 GudrimKnob.png; treble 453.5 339.5 50 51 GudrimKnob.png; depth 532.5 339.5 50 51 GudrimKnob.png; presence 612 339.5 50 51 GudrimKnob.png; master 691.5 339.5 50 51 GudrimKnob.png" },
    { "Ostrand", false, "Batch1/OstrandBG.png", false, false, "722 345.5 83 53 Batch1/OstrandPower.png", 0,
      "gain 266.5 326.5 64 71 Batch1/OstrandKnob.png; treble 341 326.5 64 71 Batch1/OstrandKnob.png; bass 415 326.5 64 71 Batch1/OstrandKnob.png; mid 489 326.5 64 71 Batch1/OstrandKnob.png; master 563.5 327 64 71 Batch1/OstrandKnob.png; presence 637.5 326.5 64 71 Batch1/OstrandKnob.png" },
    { "Lusarn", false, "Batch1/LusarnBG.png", false, false, "149 338 72 59 Batch1/PradisPower.png", 0,
      "gain 336 334.5 65 70 Batch1/LusarnKnob.png; presence 401 334.5 65 70 Batch1/LusarnKnob.png; bass 467 334.5 65 70 Batch1/LusarnKnob.png; mid 532 334.5 65 70 Batch1/LusarnKnob.png; treble 598 334.5 65 70 Batch1/LusarnKnob.png; master 664 334.5 65 70 Batch1/LusarnKnob.png" },
    { "Jostrel", false, "Batch1/JostrelBG.png", false, false, "148.5 338 74 56 Batch1/JostrelPower.png", 0,
      "master 248 331.5 64 71 Batch1/JostrelKnob.png; presence 325 332 64 71 Batch1/JostrelKnob.png; treble 402 332.5 64 71 Batch1/JostrelKnob.png; mid 479 332.5 64 71 Batch1/JostrelKnob.png; bass 556 331.5 64 71 Batch1/JostrelKnob.png; gain 633.5 332 64 71 Batch1/JostrelKnob.png" },
    { "Olvester", false, "Batch1/OlvesterBG.png", false, false, "159 344 72 59 Batch1/PradisPower.png", 0,
      "presence 272.5 350.5 49 51 Batch1/OlvesterKnob.png; bass 343.5 350.5 49 51 Batch1/OlvesterKnob.png; mid 415 350.5 49 51 Batch1/OlvesterKnob.png; treble 486.5 350.5 49 51 Batch1/OlvesterKnob.png; master 557.5 350.5 49 51 Batch1/OlvesterKnob.png; gain 628.5 350.5 49 51 Batch1/OlvesterKnob.png" },
    { "Selvor", false, "Batch1/SelvorBG.png", false, false, "694 338.5 72 59 Batch1/PradisPower.png", 6,
      "master 584 336 67 70 Batch1/SelvorKnob.png; gain 213.5 336 67 70 Batch1/SelvorKnob.png; bass 287.5 336 67 70 Batch1/SelvorKnob.png; mid 362.5 336 67 70 Batch1/SelvorKnob.png; treble 435.5 336 67 70 Batch1/SelvorKnob.png; presence 509.5 336 67 70 Batch1/SelvorKnob.png" },
    { "Mellorin", false, "Batch1/MellorinBG.png", false, false, "715.5 332 97 71 Batch1/MellorinPower.png", 0,
      "gain 215.5 337.5 63 61 Batch1/MellorinKnob.png; treble 322 338 63 61 Batch1/MellorinKnob.png; mid 429 338 63 61 Batch1/MellorinKnob.png; bass 536 338 63 61 Batch1/MellorinKnob.png" },
    { "Strevin", false, "Batch2/StrevinBG.png", false, false, "722 345 83 53 Batch2/OstrandPower.png", 3,
      "gain 232.5 341.5 55 54 Batch2/Knob400.png; treble 369 341.5 55 54 Batch2/Knob400.png; bass 504.5 341.5 55 54 Batch2/Knob400.png" },
    { "Cavering", false, "Batch2/CaveringBG.png", false, false, "147.5 342 54 63 Batch2/OskerinPower.png", 0,
      "presence 303.5 351 52 47 Batch2/CaveringKnob.png; bass 375 351 52 47 Batch2/CaveringKnob.png; mid 446.5 351 52 47 Batch2/CaveringKnob.png; treble 518 351 52 47 Batch2/CaveringKnob.png; gain 589 351 52 47 Batch2/CaveringKnob.png; master 660.5 351 52 47 Batch2/CaveringKnob.png" },
    { "Rundell", false, "Batch2/RundellBG.png", false, false, "728 335 81 66 Batch2/WistralPower.png", 0,
      "gain 315 333 69 72 Batch2/RundellKnob.png; treble 429.5 333.5 69 72 Batch2/RundellKnob.png; master 543.5 333.5 69 72 Batch2/RundellKnob.png" },
    { "Ambrith", false, "Batch2/AmbrithBG.png", false, false, "722 344.5 83 53 Batch2/OstrandPower.png", 3,
      "master 323 342 55 54 Batch2/Knob400.png; bass 431.5 342 55 54 Batch2/Knob400.png; treble 540 342 55 54 Batch2/Knob400.png" },
    { "Saffel Clean", false, "Batch2/SaffelCleanBG.png", false, false, "138 331 84 62 Batch2/SaffelCleanPower.png", 0,
      "master 261.5 337 58 62 Batch2/SaffelCleanKnob.png; treble 355.5 337.5 58 62 Batch2/SaffelCleanKnob.png; mid 449 337.5 58 62 Batch2/SaffelCleanKnob.png; bass 543 337 58 62 Batch2/SaffelCleanKnob.png; gain 636.5 337 58 62 Batch2/SaffelCleanKnob.png" },
    { "Wistral", false, "Batch2/WistralBG.png", false, false, "728 335 81 66 Batch2/WistralPower.png", 5,
      "gain 202 333.5 69 72 Batch2/RundellKnob.png; bass 287.5 333 69 72 Batch2/RundellKnob.png; treble 373.5 333.5 69 72 Batch2/RundellKnob.png; presence 458.5 334 69 72 Batch2/RundellKnob.png; master 544.5 333.5 69 72 Batch2/RundellKnob.png" },
    { "Blenvor", false, "Batch3/BlenvorBG.png", false, false, "178 338 74 56 Batch3/BlenvorPower.png", 1,
      "gain 316 336.5 69 72 Batch3/BlenvorKnob.png; treble 429.5 337.5 69 72 Batch3/BlenvorKnob.png; master 546.5 332.5 64 71 Batch3/JostrelKnob.png" },
    { "Tembric", false, "Batch3/TembricBG.png", false, false, "722 344.5 83 53 Batch3/OstrandPower.png", 3,
      "master 358.5 341 55 54 Batch3/Knob400.png; treble 466 341 55 54 Batch3/Knob400.png; bass 575.5 341 55 54 Batch3/Knob400.png" },
    { "Pellrow", false, "Batch3/PellrowBG.png", false, false, "722 345 83 53 Batch3/OstrandPower.png", 4,
      "master 293.5 342 55 54 Batch3/Knob400.png; treble 401.5 342 55 54 Batch3/Knob400.png; bass 510.5 342 55 54 Batch3/Knob400.png; mid 619 342 55 54 Batch3/Knob400.png" },
    { "Brosmere", false, "Batch3/BrosmereBG.png", false, false, "715.5 332.5 97 71 Batch3/MellorinPower.png", 0,
      "gain 201.5 349.5 43 43 Batch3/BrosmereKnob.png; bass 283 349.5 43 43 Batch3/BrosmereKnob.png; mid 364.5 349.5 43 43 Batch3/BrosmereKnob.png; treble 446.5 349.5 43 43 Batch3/BrosmereKnob.png; master 527.5 349.5 43 43 Batch3/BrosmereKnob.png" },
    { "Brevvan", false, "Batch4/BrevvanBG.png", false, false, "732 340 76 62 Batch4/HarrowmelPower.png", 6,
      "gain 256.5 336.5 67 70 Batch4/LusarnKnob.png; bass 333 336 67 70 Batch4/LusarnKnob.png; mid 410.5 336.5 67 70 Batch4/LusarnKnob.png; treble 487 336 67 70 Batch4/LusarnKnob.png; master 564.5 335.5 67 70 Batch4/LusarnKnob.png; presence 641.5 335.5 67 70 Batch4/LusarnKnob.png" },
    { "Kittamar", false, "Batch4/KittamarBG.png", false, false, "150 342 76 62 Batch4/HarrowmelPower.png", 0,
      "gain 343.5 336 67 70 Batch4/SelvorKnob.png; treble 429.5 336 67 70 Batch4/SelvorKnob.png; master 515 336 67 70 Batch4/SelvorKnob.png" },
    { "Wilbrack", false, "Batch4/WilbrackBG.png", false, false, "104.5 345 72 59 Batch4/WilbrackPower.png", 0,
      "gain 257 351.5 49 51 Batch4/WilbrackKnob.png; treble 332 352 49 51 Batch4/WilbrackKnob.png; mid 407 351.5 49 51 Batch4/WilbrackKnob.png; bass 482 352 49 51 Batch4/WilbrackKnob.png; master 557 351.5 49 51 Batch4/WilbrackKnob.png; presence 632 351.5 49 51 Batch4/WilbrackKnob.png" },
    { "Drummock", false, "Batch4/DrummockBG.png", false, false, "694 338.5 72 59 Batch4/PradisPower.png", 6,
      "master 584 336 67 70 Batch4/SelvorKnob.png; gain 213.5 336 67 70 Batch4/SelvorKnob.png; bass 287.5 336 67 70 Batch4/SelvorKnob.png; mid 362.5 336 67 70 Batch4/SelvorKnob.png; treble 435.5 336 67 70 Batch4/SelvorKnob.png; presence 509.5 336 67 70 Batch4/SelvorKnob.png" },
    { "Corvallen", false, "Batch4/CorvallenBG.png", false, false, "148.5 339.5 74 56 Batch4/JostrelPower.png", 1,
      "master 305 333 58 71 Batch4/FostrumKnob.png; presence 368 333 58 71 Batch4/FostrumKnob.png; depth 429 333 58 71 Batch4/FostrumKnob.png; bass 488 333 58 71 Batch4/FostrumKnob.png; mid 546 333 58 71 Batch4/FostrumKnob.png; treble 607 333 58 71 Batch4/FostrumKnob.png; gain 667 333 58 71 Batch4/FostrumKnob.png" },
    { "Mellorin Drive", false, "Batch1/MellorinBGDrive.png", false, false, "715.5 332 97 71 Batch1/MellorinPower.png", 0,
      "gain 215.5 337.5 63 61 Batch1/MellorinKnob.png; treble 322 338 63 61 Batch1/MellorinKnob.png; mid 429 338 63 61 Batch1/MellorinKnob.png; bass 536 338 63 61 Batch1/MellorinKnob.png" },
    { "Quembly", false, "Batch4/QuemblyBG.png", false, false, "147.5 341.5 54 63 Batch4/OskerinPower.png", 1,
      "presence 285.5 350.5 52 47 Batch4/QuemblyKnob.png; bass 357 350.5 52 47 Batch4/QuemblyKnob.png; mid 428 350.5 52 47 Batch4/QuemblyKnob.png; treble 499 350.5 52 47 Batch4/QuemblyKnob.png; gain 571 350.5 52 47 Batch4/QuemblyKnob.png; master 642 350.5 52 47 Batch4/QuemblyKnob.png" },
    { "Vondral", false, "Batch4/VondralBG.png", false, false, "741.5 336 76 62 Batch4/HarrowmelPower.png", 7,
      "gain 235.5 332.5 67 70 Batch4/BaskerelKnob.png; bass 307 332.5 67 70 Batch4/BaskerelKnob.png; mid 378 332.5 67 70 Batch4/BaskerelKnob.png; treble 449.5 333 67 70 Batch4/BaskerelKnob.png; presence 520.5 332.5 67 70 Batch4/BaskerelKnob.png; depth 592 332.5 67 70 Batch4/BaskerelKnob.png; master 663.5 332.5 67 70 Batch4/BaskerelKnob.png" },
    { "Saffel Drive", false, "Batch4/SaffelDriveBG.png", false, false, "138 331 84 62 Batch4/SaffelCleanPower.png", 0,
      "master 261.5 337 58 62 Batch4/SaffelCleanKnob.png; treble 355.5 337.5 58 62 Batch4/SaffelCleanKnob.png; mid 449 337.5 58 62 Batch4/SaffelCleanKnob.png; bass 543 337 58 62 Batch4/SaffelCleanKnob.png; gain 636.5 337 58 62 Batch4/SaffelCleanKnob.png" },
    { "Trasker", false, "Batch5/TraskerBG.png", false, false, "767 323 53 72 Batch5/TraskerPower.png", 7,
      "gain 183 342 49 50 Batch5/traskerKnob.png; bass 258 342 49 50 Batch5/traskerKnob.png; mid 333 342 49 50 Batch5/traskerKnob.png; treble 408 342 49 50 Batch5/traskerKnob.png; master 483 342 49 50 Batch5/traskerKnob.png; depth 558 342 49 50 Batch5/traskerKnob.png; presence 632.5 342 49 50 Batch5/traskerKnob.png" },
    { "Sturrow", false, "Batch5/SturrowBG.png", false, false, "100.5 331.5 55 68 Batch5/SturrowPower.png", 0,
      "master 233.5 342 46 48 Batch5/SturrowKnob.png; gain 717.5 342 46 48 Batch5/SturrowKnob.png; depth 304 342 46 48 Batch5/SturrowKnob.png; presence 373 342 46 48 Batch5/SturrowKnob.png; bass 511.5 342 46 48 Batch5/SturrowKnob.png; mid 580 342 46 48 Batch5/SturrowKnob.png; treble 649 342 46 48 Batch5/SturrowKnob.png" },
    { "Alvastin", false, "Batch5/AlvastinBG.png", false, false, "691.5 338 74 56 Batch5/JostrelPower.png", 6,
      "presence 215 331.5 64 71 Batch5/FostrumKnob.png; bass 289.5 331.5 64 71 Batch5/FostrumKnob.png; mid 363.5 331.5 64 71 Batch5/FostrumKnob.png; treble 438 331.5 64 71 Batch5/FostrumKnob.png; master 512 331.5 64 71 Batch5/FostrumKnob.png; gain 586.5 331.5 64 71 Batch5/FostrumKnob.png" },
    { "Kalbrun", false, "Batch5/KalbrunBG.png", false, false, "735.5 340.5 79 54 Batch5/KalbrunPower.png", 0,
      "presence 290.5 348.5 39 41 Batch5/HaskithKnob.png; depth 353 348.5 39 41 Batch5/HaskithKnob.png; bass 416 348.5 39 41 Batch5/HaskithKnob.png; mid 479 348.5 39 41 Batch5/HaskithKnob.png; treble 542.5 348.5 39 41 Batch5/HaskithKnob.png; master 604.5 348.5 39 41 Batch5/HaskithKnob.png; gain 667.5 348.5 39 41 Batch5/HaskithKnob.png" },
    { "Yornwell", false, "Batch5/YornwellBG.png", false, false, "693.5 338.5 72 59 Batch5/PradisPower.png", 7,
      "depth 269 335.5 59 70 Batch5/YornwellKnob.png; presence 329 335.5 59 70 Batch5/YornwellKnob.png; bass 388 335.5 59 70 Batch5/YornwellKnob.png; mid 448 335.5 59 70 Batch5/YornwellKnob.png; treble 508 335.5 59 70 Batch5/YornwellKnob.png; gain 568 335.5 59 70 Batch5/YornwellKnob.png; master 628 335 59 70 Batch5/YornwellKnob.png" },
    { "Quillet", false, "Batch6/QuilletBG.png", false, false, "722.5 332.5 87 66 Batch6/QuilletPower.png", 0,
      "gain 229 329.5 70 74 Batch6/QuilletKnob.png; depth 300 329.5 70 74 Batch6/QuilletKnob.png; presence 370 329.5 70 74 Batch6/QuilletKnob.png; bass 440 329.5 70 74 Batch6/QuilletKnob.png; mid 511 329.5 70 74 Batch6/QuilletKnob.png; treble 581 329.5 70 74 Batch6/QuilletKnob.png; master 651 329.5 70 74 Batch6/QuilletKnob.png" },
    { "Gudrim", false, "Batch6/GudrimBG.png", false, false, "102.5 333.5 54 63 Batch6/OskerinPower.png", 0,
      "gain 276 339.5 50 51 Batch6/GudrimKnob.png; bass 347.5 339.5 50 51 Batch6/GudrimKnob.png; mid 418.5 339.5 50 51 Batch6/GudrimKnob.png; treble 490.5 339.5 50 51 Batch6/GudrimKnob.png; presence 561.5 339.5 50 51 Batch6/GudrimKnob.png; depth 633 340 50 51 Batch6/GudrimKnob.png; master 704 340 50 51 Batch6/GudrimKnob.png" },
    { "Pradis", false, "Batch6/PradisBG.png", false, false, "739 336 72 59 Batch6/PradisPower.png", 1,
      "gain 235.5 338 52 55 Batch6/PradisKnob.png; presence 307.5 338 52 55 Batch6/PradisKnob.png; depth 380 338 52 55 Batch6/PradisKnob.png; bass 453 338 52 55 Batch6/PradisKnob.png; mid 526 338 52 55 Batch6/PradisKnob.png; treble 598.5 338 52 55 Batch6/PradisKnob.png; master 671 338 52 55 Batch6/PradisKnob.png" },
    { "Fostrum", false, "Batch6/FostrumBG.png", false, false, "95 341.5 54 63 Batch6/FostrumPower.png", 0,
      "presence 280 330.5 64 71 Batch6/FostrumKnob.png; treble 361 330.5 64 71 Batch6/FostrumKnob.png; mid 443 330.5 64 71 Batch6/FostrumKnob.png; bass 525.5 330.5 64 71 Batch6/FostrumKnob.png; gain 607 330.5 64 71 Batch6/FostrumKnob.png; master 688 330.5 64 71 Batch6/FostrumKnob.png" },
    { "Ondrick", false, "Batch6/OndrickBG.png", false, false, "739 336 72 59 Batch6/PradisPower.png", 5,
      "gain 247 335 67 70 Batch6/YornwellKnob.png; bass 338.5 335 67 70 Batch6/YornwellKnob.png; mid 430 335 67 70 Batch6/YornwellKnob.png; treble 521 335 67 70 Batch6/YornwellKnob.png; master 612.5 335 67 70 Batch6/YornwellKnob.png" },
    { "Cradwick", false, "Batch6/CradwickBG.png", false, false, "739 336 72 59 Batch6/PradisPower.png", 0,
      "gain 242 335.5 67 70 Batch6/YornwellKnob.png; bass 312 335.5 67 70 Batch6/YornwellKnob.png; mid 380 335.5 67 70 Batch6/YornwellKnob.png; treble 448 335.5 67 70 Batch6/YornwellKnob.png; presence 516.5 335.5 67 70 Batch6/YornwellKnob.png; depth 585.5 335.5 67 70 Batch6/YornwellKnob.png; master 654 335.5 67 70 Batch6/YornwellKnob.png" },
    { "Norvast", false, "Bass/Norvast.png", false, true, "618.5 351 77.5 56.5 Bass/NorvastPower.png", 1,
      "master 559 330.5 49 100 Bass/kb400.png; bass 348 330.5 49 100 Bass/kb400.png; mid 418.5 330.5 49 100 Bass/kb400.png; treble 488.5 330.5 49 100 Bass/kb400.png; gain 276.5 330.5 49 100 Bass/kb400.png" },
    { "Ilvernis", false, "Bass/Ilvernis.png", false, false, "621 354.5 83 53 Bass/OstrandPower.png", 1,
      "master 555 352.5 49 51 Bass/WilbrackKnob.png; bass 344 352.5 49 51 Bass/WilbrackKnob.png; mid 414.5 352.5 49 51 Bass/WilbrackKnob.png; treble 485 352.5 49 51 Bass/WilbrackKnob.png; gain 273 352.5 49 51 Bass/WilbrackKnob.png" },
    { "Kelvast", false, "Bass/Kelvast.png", false, false, "644.5 344 77.5 56.5 Bass/NorvastPower.png", 1,
      "master 572 351 39 41 Bass/HaskithKnob.png; bass 316 351 39 41 Bass/HaskithKnob.png; mid 399 351 39 41 Bass/HaskithKnob.png; treble 487 351 39 41 Bass/HaskithKnob.png; gain 227.5 351 39 41 Bass/HaskithKnob.png" },
    { "Gorrabel", false, "Bass/Gorrabel.png", false, false, "665 353.5 77.5 56.5 Bass/NorvastPower.png", 1,
      "master 597 358 49 51 Bass/WilbrackKnob.png; bass 341 358 49 51 Bass/WilbrackKnob.png; mid 426.5 358 49 51 Bass/WilbrackKnob.png; treble 512 358 49 51 Bass/WilbrackKnob.png; gain 255.5 358 49 51 Bass/WilbrackKnob.png" },
    { "Haskith", false, "Bass/Haskith.png", false, false, "665 353.5 77.5 56.5 Bass/NorvastPower.png", 1,
      "master 603.5 362 39 41 Bass/HaskithKnob.png; bass 346 362 39 41 Bass/HaskithKnob.png; mid 431.5 362 39 41 Bass/HaskithKnob.png; treble 516.5 362 39 41 Bass/HaskithKnob.png; gain 259 362 39 41 Bass/HaskithKnob.png" },
    { "Fentrim", true, "Fentrim.png", false, false, "106 269.5 74 112 plevinSwitch.png", 0,
      "gain 57 88 73 71 KobrinKnob.png; master 154 88 73 71 KobrinKnob.png" },
    { "Kobrin", true, "Kobrin.png", false, false, "108 286.5 74 112 plevinSwitch.png", 0,
      "master 108 143.5 73 71 KobrinKnob.png; treble 44 67.5 73 71 KobrinKnob.png; gain 167 67.5 73 71 KobrinKnob.png" },
    { "Ratchel", true, "Ratchel.png", false, false, "108 286.5 74 112 plevinSwitch.png", 0,
      "master 117.5 156 55 58 RatchelKnob.png; gain 52 75 55 58 RatchelKnob.png; treble 182.5 75 55 58 RatchelKnob.png" },
    { "Mirvis", true, "Mirvis.png", false, false, "169 286.5 74 112 plevinSwitch.png", 0,
      "treble 117.5 85 53 62 SpurnelKnob.png; gain 46 85 53 62 SpurnelKnob.png; master 191 85 53 62 SpurnelKnob.png" },
    { "Quasset", true, "Quasset.png", false, false, "110 255.5 74 112 plevinSwitch.png", 0,
      "master 40 49.5 101 91 QuassetKnob.png; gain 158 49.5 101 91 QuassetKnob.png; treble 104.5 141 101 91 QuassetKnob.png" },
    { "Volpin", true, "Volpin.png", false, false, "108 286.5 74 112 plevinSwitch.png", 0,
      "master 119 149 53 62 SpurnelKnob.png; gain 52 67 53 62 SpurnelKnob.png; treble 184 67 53 62 SpurnelKnob.png" },
    { "Orrant", true, "Orrant.png", false, false, "105 255 74 112 plevinSwitch.png", 0,
      "master 42.5 71.5 73 71 KobrinKnob.png; treble 105.5 142.5 73 71 KobrinKnob.png; gain 168 71.5 73 71 KobrinKnob.png" },
    { "Lathom", true, "Lathom.png", false, false, "111 287 74 112 plevinSwitch.png", 0,
      "treble 43.5 71.5 82 82 lathomKnob.png; master 106 154 82 82 lathomKnob.png; gain 166.5 71.5 82 81 lathomKnob.png" },
    { "Spurnel", true, "Spurnel.png", false, false, "110 279.5 74 112 plevinSwitch.png", 0,
      "treble 119.5 117.5 53 62 SpurnelKnob.png; gain 51 117.5 53 62 SpurnelKnob.png; master 187 117.5 53 62 SpurnelKnob.png" },
    { "Hobbet", true, "Hobbet.png", false, false, "108 286.5 74 112 plevinSwitch.png", 0,
      "master 114 149 66 66 lathomKnob.png; gain 50 74.5 66 66 lathomKnob.png; treble 176.5 74.5 66 66 lathomKnob.png" },
};

const int panelCount = (int) (sizeof (panels) / sizeof (panels[0]));

namespace
{
juce::String attribute (const char* name, const juce::String& value)
{
    return juce::String (" ") + name + "=\"" + value + "\"";
}

// "x y w h image" as the attributes of a widget.
juce::String widget (const char* tag, const juce::String& prefix, const juce::String& id, const juce::StringArray& t,
                     const juce::String& imageFolder, const char* panelId)
{
    juce::String e;
    e << "  <" << tag << prefix << attribute ("id", id) << attribute ("parameter", {}) << attribute ("x", t[0])
      << attribute ("y", t[1]) << attribute ("w", t[2]) << attribute ("h", t[3]) << attribute ("image", imageFolder + t[4])
      << attribute ("background", panelId) << "/>\n";
    return e;
}
} // namespace

juce::String makePanelLayout (const PanelRow& row)
{
    const juce::String folder = row.pedal ? "@Graphics/Pedals/Doravo2/" : "@Graphics/Amps/Doravo2/";
    const char* panelId = row.pedal ? "PedalPanel" : "AmpPanel";
    const juce::String knobPrefix = row.fat ? attribute ("fat", "true") : juce::String();

    juce::String text (row.pedal ? "" : "\n\n");
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<Components>\n";
    text << "  <background" << attribute ("id", panelId) << attribute ("image", folder + row.background)
         << attribute ("x", "0") << attribute ("y", "0") << attribute ("w", row.pedal ? "291.0" : "922.0")
         << attribute ("h", row.pedal ? "475.0" : "518.0");
    if (row.backgroundAttribute)
        text << attribute ("background", panelId);
    text << "/>\n";

    const auto toggle = widget ("toggle", {}, "power", juce::StringArray::fromTokens (row.toggle, " ", {}), folder, panelId);
    int written = 0;
    for (auto& knob : juce::StringArray::fromTokens (row.knobs, ";", {}))
    {
        if (written++ == row.togglePosition)
            text << toggle;
        auto tokens = juce::StringArray::fromTokens (knob.trim(), " ", {});
        const auto id = tokens[0];
        tokens.remove (0);
        text << widget ("knob", knobPrefix, id, tokens, folder, panelId);
    }
    if (written <= row.togglePosition)
        text << toggle;
    text << "</Components>\n" << (row.pedal ? "" : "\n");
    return text;
}

juce::String panelLayoutFor (const juce::String& displayName)
{
    static const juce::StringArray documents = []
    {
        juce::StringArray texts;
        for (int i = 0; i < panelCount; ++i)
            texts.add (makePanelLayout (panels[i]));
        return texts;
    }();
    for (int i = 0; i < panelCount; ++i)
        if (displayName == panels[i].displayName)
            return documents[i];
    return {};
}
} // namespace Collection

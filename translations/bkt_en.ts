<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="hu">
<context>
    <name>EventLog</name>
    <message>
        <source>„%1”</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>kapcsolódáskor</source>
        <translation>on connect</translation>
    </message>
    <message>
        <source>Futtatás</source>
        <translation>Run now</translation>
    </message>
    <message>
        <source>bontáskor</source>
        <translation>on disconnect</translation>
    </message>
    <message>
        <source>Kapcsolat: %1</source>
        <translation>Connected: %1</translation>
    </message>
    <message>
        <source>, helyi cím %1</source>
        <translation>, local address %1</translation>
    </message>
    <message>
        <source>, távoli cím %1</source>
        <translation>, remote address %1</translation>
    </message>
    <message>
        <source>Kapcsolat bontva: %1, %2 ideig tartott</source>
        <translation>Disconnected: %1, was up for %2</translation>
    </message>
    <message>
        <source>Elindítva: %1 – %2 (PID %3, %4)</source>
        <translation>Started: %1 – %2 (PID %3, %4)</translation>
    </message>
    <message>
        <source>Elindítva: %1 – %2 (%3)</source>
        <translation>Started: %1 – %2 (%3)</translation>
    </message>
    <message>
        <source>nincs bejelölve</source>
        <translation>not ticked</translation>
    </message>
    <message>
        <source>nincs megadva fájl</source>
        <translation>no file given</translation>
    </message>
    <message>
        <source>nem ehhez a kapcsolathoz (%1)</source>
        <translation>not for this connection (%1)</translation>
    </message>
    <message>
        <source>a fájl nem létezik: %1</source>
        <translation>no such file: %1</translation>
    </message>
    <message>
        <source>nem található a PATH mappáiban: %1</source>
        <translation>not found in the PATH folders: %1</translation>
    </message>
    <message>
        <source>a kezdőmappa nem létezik: %1</source>
        <translation>no such start folder: %1</translation>
    </message>
    <message>
        <source>NUL bájtot tartalmaz</source>
        <translation>contains a NUL byte</translation>
    </message>
    <message>
        <source>nincs program, amely megnyitná: %1</source>
        <translation>no program to open it: %1</translation>
    </message>
    <message>
        <source>nem indítható: %1</source>
        <translation>cannot be started: %1</translation>
    </message>
    <message>
        <source>Nem indult el: %1 – %2</source>
        <translation>Not started: %1 – %2</translation>
    </message>
    <message>
        <source>jelzés vetett véget neki: %1</source>
        <translation>ended by signal %1</translation>
    </message>
    <message>
        <source>kilépési kód: %1</source>
        <translation>exit code %1</translation>
    </message>
    <message>
        <source>Hibával ért véget: %1 – %2, %3 mp után</source>
        <translation>Failed: %1 – %2, after %3 s</translation>
    </message>
    <message>
        <source>Véget ért: %1 – %2, %3 mp után</source>
        <translation>Ended: %1 – %2, after %3 s</translation>
    </message>
    <message>
        <source>A beállítások nem menthetők: %1 (%2)</source>
        <translation>Cannot save the settings: %1 (%2)</translation>
    </message>
    <message>
        <source>A beállítások nem olvashatók: %1 (%2)</source>
        <translation>Cannot read the settings: %1 (%2)</translation>
    </message>
    <message>
        <source>Nincs értesítési terület: a Bokarti újbóli indítása vagy a „bkt --programs” nyitja meg a listát</source>
        <translation>No notification area: starting Bokarti again or “bkt --programs” opens the list</translation>
    </message>
    <message>
        <source>nincs kapcsolat</source>
        <translation>not connected</translation>
    </message>
    <message>
        <source>kapcsolat</source>
        <translation>connected</translation>
    </message>
    <message>
        <source>%1: %2 program elindítva</source>
        <translation>%1: started %2 program(s)</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>A súgófájl nem található:
%1</source>
        <translation>The help file was not found:
%1</translation>
    </message>
    <message>
        <source>A súgó nem nyitható meg, mert nincs program, amely megjelenítené:
%1</source>
        <translation>The help cannot be opened: there is no program to show it:
%1</translation>
    </message>
</context>
<context>
    <name>TBrowseFolder</name>
    <message>
        <source>Mappa tallózása</source>
        <translation>Browse for Folder</translation>
    </message>
    <message>
        <source>Mappák</source>
        <translation>Folders</translation>
    </message>
    <message>
        <source>Mégsem</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Tabout</name>
    <message>
        <source>Névjegy</source>
        <translation>About</translation>
    </message>
    <message>
        <source>A programot készítette:</source>
        <translation>Made by:</translation>
    </message>
    <message>
        <source>Szabad szoftver, a GPL szerint másolható.</source>
        <translation>Free software: copy it under the GPL.</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Verzió: %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Bokarti fejlesztői</source>
        <translation>The Bokarti developers</translation>
    </message>
</context>
<context>
    <name>Tconditions</name>
    <message>
        <source>Feltételek</source>
        <translation>Conditions</translation>
    </message>
    <message>
        <source>&amp;Kapcsolódáskor</source>
        <translation>On co&amp;nnect</translation>
    </message>
    <message>
        <source>&amp;Bontáskor</source>
        <translation>On &amp;disconnect</translation>
    </message>
    <message>
        <source>&amp;Csak ezen a kapcsolaton:</source>
        <translation>Only on this &amp;link:</translation>
    </message>
    <message>
        <source>Kés&amp;leltetés (mp):</source>
        <translation>Dela&amp;y (s):</translation>
    </message>
    <message>
        <source>Csatlakozáskor kilépés be van kapcsolva: a program a kapcsolódás után kilép, így bontáskor már nem indít semmit.</source>
        <translation>Exit on connect is on: the program ends once it has connected, so it starts nothing on disconnect.</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Mégsem</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>bármelyik</source>
        <translation>any</translation>
    </message>
    <message>
        <source>betárcsázós (PPP)</source>
        <translation>dial-up (PPP)</translation>
    </message>
    <message>
        <source>mobil (wwan)</source>
        <translation>mobile (wwan)</translation>
    </message>
</context>
<context>
    <name>Tlog</name>
    <message>
        <source>Bokarti napló</source>
        <translation>Bokarti log</translation>
    </message>
    <message>
        <source>Események</source>
        <translation>Events</translation>
    </message>
    <message>
        <source>Értesítés, ha egy program nem indul el vagy hibával ér véget</source>
        <translation>Notify me when a program does not start or ends with an error</translation>
    </message>
    <message>
        <source>Másolás</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Bezárás</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Naplófájl: %1</source>
        <translation>Log file: %1</translation>
    </message>
</context>
<context>
    <name>Tmain</name>
    <message>
        <source>Futtatandó programok...</source>
        <translation>Programs to run...</translation>
    </message>
    <message>
        <source>Futtatás</source>
        <translation>Run now</translation>
    </message>
    <message>
        <source>Napló...</source>
        <translation>Log...</translation>
    </message>
    <message>
        <source>Animált ikon a tálcán</source>
        <translation>Animated tray icon</translation>
    </message>
    <message>
        <source>Indítás bejelentkezéskor</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>Csatlakozáskor kilépés</source>
        <translation>Exit on connect</translation>
    </message>
    <message>
        <source>Súgó</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Névjegy</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Kilépés</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Megnyitás</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Bokarti: egy program nem futott le</source>
        <translation>Bokarti: a program did not run</translation>
    </message>
    <message>
        <source>A Bokarti fut, de nincs tálcaikonja</source>
        <translation>Bokarti is running but has no tray icon</translation>
    </message>
    <message>
        <source>Indítsd el újra a Bokartit, vagy: bkt --programs. Ez megnyitja a programlistát; futtatás: bkt --run-now, kilépés: bkt --quit.</source>
        <translation>Start Bokarti again, or: bkt --programs. This opens the program list; run now: bkt --run-now, exit: bkt --quit.</translation>
    </message>
    <message>
        <source>A Bokarti már fut.</source>
        <translation>Bokarti is already running.</translation>
    </message>
    <message>
        <source>A beállításokat nem sikerült menteni ide:
%1

A változás csak a program futásának végéig marad meg.</source>
        <translation>The settings could not be saved to:
%1

The change lasts only until the program ends.</translation>
    </message>
</context>
<context>
    <name>Tnew</name>
    <message>
        <source>Program neve:</source>
        <translation>Program name:</translation>
    </message>
    <message>
        <source>Program elérési útja:</source>
        <translation>Program path:</translation>
    </message>
    <message>
        <source>Futtatandó program kiválasztása</source>
        <translation>Choose the program to run</translation>
    </message>
    <message>
        <source>Program parancssori paraméterei:</source>
        <translation>Command-line parameters:</translation>
    </message>
    <message>
        <source>Program induló könyvtára:</source>
        <translation>Start folder:</translation>
    </message>
    <message>
        <source>Program induló könyvtárának kiválasztása</source>
        <translation>Choose the program&apos;s start folder</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Mégsem</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Feltételek</source>
        <translation>Conditions</translation>
    </message>
    <message>
        <source>Futtatható fájlok (*)</source>
        <translation>Executable files (*)</translation>
    </message>
    <message>
        <source>Összes fájl (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Futtatandó programok - Új program</source>
        <translation>Programs to run - New program</translation>
    </message>
    <message>
        <source>Futtatandó programok - Program módosítása</source>
        <translation>Programs to run - Modify program</translation>
    </message>
    <message>
        <source>Bokarti - Futtatandó program kiválasztása</source>
        <translation>Bokarti - Choose the program to run</translation>
    </message>
    <message>
        <source>Futtatható fájlok (*.exe, *.com, *.bat, *.lnk, *.pif)</source>
        <translation>Executable files (*.exe, *.com, *.bat, *.lnk, *.pif)</translation>
    </message>
    <message>
        <source>Összes fájl (*.*)</source>
        <translation>All files (*.*)</translation>
    </message>
</context>
<context>
    <name>Tprograms</name>
    <message>
        <source>Futtatandó programok</source>
        <translation>Programs to run</translation>
    </message>
    <message>
        <source>&amp;Hozzáadás</source>
        <translation>&amp;Add</translation>
    </message>
    <message>
        <source>Mó&amp;dosítás</source>
        <translation>&amp;Modify</translation>
    </message>
    <message>
        <source>&amp;Törlés</source>
        <translation>&amp;Remove</translation>
    </message>
    <message>
        <source>&amp;Fel</source>
        <translation>&amp;Up</translation>
    </message>
    <message>
        <source>&amp;Le</source>
        <translation>&amp;Dn</translation>
    </message>
    <message>
        <source>&amp;Ok</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Mégsem</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>A lista túl nagy, így nem menthető el. Törölj belőle, vagy rövidítsd a programok adatait.</source>
        <translation>The list is too large to be saved. Remove entries from it, or shorten the programs&apos; details.</translation>
    </message>
    <message>
        <source>Le</source>
        <comment>the button&apos;s whole word, where its caption is shortened</comment>
        <translation>Down</translation>
    </message>
</context>
<context>
    <name>bkt</name>
    <message>
        <source>A Bokarti nem fut, nincs mit megnyitni, futtatni vagy leállítani.</source>
        <translation>Bokarti is not running: there is nothing to open, run or stop.</translation>
    </message>
    <message>
        <source>A kérés elment a futó Bokartinak, de nem igazolta időben az átvételét.</source>
        <translation>The request was sent to the running Bokarti, but it did not confirm receipt in time.</translation>
    </message>
    <message>
        <source>A „--status” ezen a rendszeren nem érhető el; a Napló... ablak mutatja ugyanezt.</source>
        <translation>“--status” is not available on this system; the Log... window shows the same.</translation>
    </message>
    <message>
        <source>A futó Bokarti régebbi változat, nem tud állapotot adni.</source>
        <translation>The running Bokarti is an older version and cannot report its status.</translation>
    </message>
    <message>
        <source>A Bokarti nem fut, nincs állapot.</source>
        <translation>Bokarti is not running: there is no status.</translation>
    </message>
    <message>
        <source>A futó Bokarti nem adta meg időben az állapotát.</source>
        <translation>The running Bokarti did not report its status in time.</translation>
    </message>
    <message>
        <source>Bokarti: ikonként ül az értesítési területen, és amikor létrejön a betárcsázós (PPP)
kapcsolat, sorban elindítja a listádban kijelölt programokat.</source>
        <translation>Bokarti: sits as an icon in the notification area and, when the dial-up (PPP)
connection comes up, starts the programs ticked in your list, in order.</translation>
    </message>
    <message>
        <source>Kiírja ezt a súgót, és kilép.</source>
        <translation>Prints this help and exits.</translation>
    </message>
    <message>
        <source>Kiírja a program verzióját, és kilép.</source>
        <translation>Prints the program&apos;s version and exits.</translation>
    </message>
    <message>
        <source>A futó Bokarti megnyitja a programlistát (Futtatandó programok...).</source>
        <translation>The running Bokarti opens the program list (Programs to run...).</translation>
    </message>
    <message>
        <source>A futó Bokarti most elindítja a kijelölt programokat (Futtatás).</source>
        <translation>The running Bokarti starts the ticked programs now (Run now).</translation>
    </message>
    <message>
        <source>A futó Bokarti kilép (Kilépés).</source>
        <translation>The running Bokarti exits (Exit).</translation>
    </message>
    <message>
        <source>Kiírja, mit látott és mit tett a futó Bokarti: a kapcsolatot és a naplót (Napló...).</source>
        <translation>Prints what the running Bokarti saw and did: the connection and the log (Log...).</translation>
    </message>
    <message>
        <source>A programnak nincs ilyen argumentuma: %1</source>
        <translation>The program has no such argument: %1</translation>
    </message>
    <message>
        <source>Egyszerre csak egy kérés adható át: --programs, --run-now, --quit vagy --status.</source>
        <translation>Only one request can be passed at a time: --programs, --run-now, --quit or --status.</translation>
    </message>
</context>
</TS>

#pragma once
// A start-up script of the tests' own for runs of the program in a copy of
// the demo's tree: once its scene stands it says "ready", then the name of
// each key the game gives it (as its REvent names keys), and it keeps a
// variable file, SAIDA.DAT, whose record "fim" only the orderly end of the
// game writes. Its lines end with CR LF, as scripts' lines do.
#include <string>

inline std::string KeySayingScript() {
  std::string script =
      "Scene 100\nyield go\nkeys=REvent\n"
      "set keys keyPressed onkey\nset keys leftArrow onkey\nset keys rightArrow onkey\nplay keys start\n"
      "saved=RDatFile 20 saida.dat\nset saved var fim 1\nsay ready\nwait\n"
      "procedure onkey\n[\n  get keys key name\n  say name\n]\n";
  for (size_t at = 0; (at = script.find('\n', at)) != std::string::npos; at += 2) script.replace(at, 1, "\r\n");
  return script;
}

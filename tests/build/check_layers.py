#!/usr/bin/env python3
"""Checks every #include of the product code against the project's layers.

  check_layers.py ROOT          checks the tree at ROOT; prints each violation, exits 1 if any
  check_layers.py --self-test   plants violations in a scratch copy of a small tree and checks
                                that each one is found (and that a clean tree passes)

A file belongs to the layer of the longest folder prefix below. It may include its own layer and
the layers listed as allowed for it; headers of third-party libraries that a platform service
wraps may appear only in that service's files; no include climbs with "..".
"""
import os
import re
import shutil
import sys
import tempfile

# layer -> folder prefixes of its files
LAYERS = {
    "platform": ["platform/"],
    "ui_toolkit": ["ui/toolkit/"],
    "game_common": ["game/common/"],
    "game_driving": ["game/driving/"],
    "game_frontend": ["game/frontend/"],
    "game_content": ["game/content/"],
    "tournament_client": ["tournament/client/"],
    "tournament_connector": ["tournament/connector/"],
    "tournament_screens": ["tournament/screens/"],
    "server": ["server/"],
    "apps": ["apps/"],
}
# Includes of the server library are spelled "tourney/...".
INCLUDE_PREFIX_ALIASES = {"tourney/": "server/tourney/"}

# layer -> layers it may include (besides itself)
ALLOWED = {
    "platform": set(),
    "ui_toolkit": {"platform"},
    "game_common": {"platform", "ui_toolkit"},
    "game_driving": {"platform", "ui_toolkit", "game_common"},
    "game_frontend": {"platform", "ui_toolkit", "game_common", "tournament_connector"},
    "game_content": {"platform", "ui_toolkit", "game_common", "game_driving", "game_frontend"},
    "tournament_client": {"platform"},
    "tournament_connector": {"platform", "ui_toolkit", "tournament_client"},
    "tournament_screens": {"platform", "ui_toolkit", "tournament_client", "tournament_connector"},
    "server": set(),
    "apps": set(LAYERS) - {"apps"},
}

# Folder-level rules inside a layer: (from prefix, to prefix, why)
FORBIDDEN_INSIDE = [
    ("platform/core/", "platform/", "the engine core sits below every other platform service"),
    ("platform/physics/", "platform/render/", "physics and drawing do not depend on each other"),
    ("platform/render/", "platform/physics/", "physics and drawing do not depend on each other"),
    ("game/frontend/", "tournament/connector/", None),  # see TOURNAMENT_LINK below
]
# The game reaches the tournament only through its hook-up files and the connector's facade.
TOURNAMENT_LINK_FILES = re.compile(r"^game/frontend/(TourneyManager|GameReplaySystem|QuitAppplication|Tourney[A-Za-z]*)\.(h|cpp)$")

# Third-party headers a platform service wraps: regex on the included name -> folders allowed
THIRD_PARTY = [
    ("Bullet", re.compile(r"^(bt[A-Z]\w*\.h|Bullet\w*/|LinearMath/|bullet/)"), ["platform/physics/", "platform/vehicle/"]),
    ("libcurl", re.compile(r"^curl/"), ["platform/net/"]),
    ("SQLite", re.compile(r"^sqlite3\.h$"), ["platform/core/", "server/"]),
    ("SDL", re.compile(r"^SDL2?/|^SDL[_.]"), ["platform/window/", "platform/render/gl/", "platform/audio/al/"]),
    ("OpenGL", re.compile(r"^(epoxy/|GL/|glad/)"), ["platform/render/gl/", "platform/window/"]),
    ("OpenAL", re.compile(r"^AL/"), ["platform/audio/al/"]),
    ("cpp-httplib", re.compile(r"^httplib\.h$"), ["server/"]),
    ("libmicrohttpd", re.compile(r"^microhttpd\.h$"), ["server/"]),
    ("PostgreSQL", re.compile(r"^(libpq-fe\.h|pqxx/|postgresql/)"), ["server/"]),
    ("OpenSSL", re.compile(r"^openssl/"), ["platform/core/", "server/"]),
    ("zlib", re.compile(r"^zlib\.h$"), ["tournament/client/", "server/"]),
    ("stb", re.compile(r"^stb(/|_)"), ["platform/"]),
    ("GoogleTest", re.compile(r"^(gtest|gmock)/"), []),
    ("Google Benchmark", re.compile(r"^benchmark/"), []),
]
PRODUCT_FOLDERS = ["platform", "ui", "game", "tournament", "server", "apps"]
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".in")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def layer_of(path):
    best, best_len = None, -1
    for layer, prefixes in LAYERS.items():
        for p in prefixes:
            if path.startswith(p) and len(p) > best_len:
                best, best_len = layer, len(p)
    return best


def project_target(name, root):
    """The project path an include names, or None when it is not a project header."""
    for alias, real in INCLUDE_PREFIX_ALIASES.items():
        if name.startswith(alias):
            return real + name[len(alias):]
    first = name.split("/", 1)[0]
    if first in PRODUCT_FOLDERS and os.path.exists(os.path.join(root, name)):
        return name
    if first in PRODUCT_FOLDERS and "/" in name:
        return name  # a project path that does not exist is still checked by its folder
    return None


def wraps_third_party(path, root, cache):
    """True when a project header includes a wrapped third-party header (an internal header)."""
    if path in cache:
        return cache[path]
    cache[path] = False
    full = os.path.join(root, path)
    if not os.path.isfile(full):
        return False
    with open(full, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = INCLUDE.match(line)
            if m and any(rx.search(m.group(2)) for _, rx, _ in THIRD_PARTY):
                cache[path] = True
                break
    return cache[path]


def check(root):
    problems = []
    internal = {}
    for top in PRODUCT_FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for fn in sorted(files):
                if not fn.endswith(SOURCE_EXT):
                    continue
                full = os.path.join(dirpath, fn)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                problems += check_file(root, rel, full, internal)
    return problems


def check_file(root, rel, full, internal):
    out = []
    src_layer = layer_of(rel)
    is_header = rel.endswith((".h", ".hpp"))
    with open(full, encoding="utf-8", errors="replace") as f:
        for no, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(2)
            where = f"{rel}:{no}: #include {m.group(1)}{name}{'>' if m.group(1) == '<' else chr(34)}"
            if ".." in name.split("/"):
                out.append(f"{where}: climbs out of its folder with '..'")
                continue
            for lib, rx, folders in THIRD_PARTY:
                if rx.search(name):
                    if not any(rel.startswith(p) for p in folders):
                        out.append(f"{where}: {lib} belongs to {', '.join(folders) or 'tests and benchmarks'} only")
                    elif is_header and not internal_header_ok(rel):
                        out.append(f"{where}: {lib} in a header; keep it in the .cpp files of its service")
            target = project_target(name, root)
            if target is None:
                continue
            dst_layer = layer_of(target)
            if dst_layer is None:
                continue
            if dst_layer != src_layer and dst_layer not in ALLOWED.get(src_layer, set()):
                out.append(f"{where}: {src_layer} may not include {dst_layer}")
                continue
            for frm, to, why in FORBIDDEN_INSIDE:
                if not (rel.startswith(frm) and target.startswith(to)):
                    continue
                if frm == "game/frontend/":
                    if not TOURNAMENT_LINK_FILES.match(rel):
                        out.append(f"{where}: the game reaches the tournament only through its hook-up files")
                elif not target.startswith(frm):
                    out.append(f"{where}: {why}")
            if wraps_third_party(target, root, internal):
                svc = "/".join(target.split("/")[:2]) + "/"
                allowed = [f for _, _, fs in THIRD_PARTY for f in fs if target.startswith(f)]
                if not (rel.startswith(svc) or any(rel.startswith(a) for a in allowed)) or is_header and not internal_header_ok(rel):
                    out.append(f"{where}: {target} wraps a third-party library and is internal to {svc}")
    return out


def internal_header_ok(rel):
    """Headers that may include wrapped libraries: the internal headers of a service, by name."""
    base = os.path.basename(rel)
    return rel.startswith("server/") or base.endswith(("Impl.h", "Access.h", "Internal.h"))


def self_test():
    tmp = tempfile.mkdtemp(prefix="layers-")
    try:
        def write(path, text):
            full = os.path.join(tmp, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        write("platform/core/Engine.h", '#pragma once\n#include <vector>\n')
        write("platform/physics/BulletAccess.h", '#pragma once\n#include <btBulletDynamicsCommon.h>\n')
        write("platform/physics/World.cpp", '#include "platform/physics/BulletAccess.h"\n#include "platform/core/Engine.h"\n')
        write("game/common/Keys.h", '#pragma once\n#include "platform/core/Engine.h"\n')
        write("game/driving/Race.h", '#pragma once\n#include "game/common/Keys.h"\n')
        write("game/frontend/Garage.cpp", '#include "game/common/Keys.h"\n#include <nlohmann/json.hpp>\n')
        write("game/frontend/TourneyManager.cpp", '#include "tournament/connector/ArenaSDKEvent.h"\n')
        write("tournament/connector/ArenaSDKEvent.h", '#pragma once\n#include "tournament/client/X.h"\n')
        write("tournament/client/X.h", '#pragma once\n')
        clean = check(tmp)
        if clean:
            print("self-test: a clean tree was reported:\n  " + "\n  ".join(clean))
            return 1
        planted = [
            ("game/driving/Up.cpp", '#include "game/frontend/Garage.h"\n', "game_driving may not include game_frontend"),
            ("game/common/Up.cpp", '#include "game/driving/Race.h"\n', "game_common may not include game_driving"),
            ("platform/core/Up.cpp", '#include "game/common/Keys.h"\n', "platform may not include game_common"),
            ("tournament/client/Up.cpp", '#include "tournament/connector/ArenaSDKEvent.h"\n', "may not include tournament_connector"),
            ("tournament/connector/Up.cpp", '#include "tournament/screens/Lobby.h"\n', "may not include tournament_screens"),
            ("game/frontend/Levels.cpp", '#include "tournament/connector/ArenaSDKEvent.h"\n', "only through its hook-up files"),
            ("game/frontend/TourneyManager.h", '#include "tournament/client/X.h"\n', "may not include tournament_client"),
            ("game/driving/Car.cpp", '#include <btBulletDynamicsCommon.h>\n', "Bullet belongs to"),
            ("game/driving/Car2.cpp", '#include "platform/physics/BulletAccess.h"\n', "internal to platform/physics/"),
            ("platform/physics/Public.h", '#include <btBulletDynamicsCommon.h>\n', "in a header"),
            ("game/content/Net.cpp", '#include <curl/curl.h>\n', "libcurl belongs to"),
            ("game/frontend/Store.cpp", '#include <sqlite3.h>\n', "SQLite belongs to"),
            ("platform/physics/Draw.cpp", '#include "platform/render/Mesh.h"\n', "physics and drawing"),
            ("platform/core/Up2.cpp", '#include "platform/ui/Canvas.h"\n', "engine core sits below"),
            ("game/driving/Rel.cpp", '#include "../frontend/Garage.h"\n', "climbs out"),
            ("ui/toolkit/Up.cpp", '#include "game/common/Keys.h"\n', "ui_toolkit may not include game_common"),
        ]
        failed = 0
        for path, text, expect in planted:
            write(path, text)
            found = check(tmp)
            if not any(expect in p for p in found):
                print(f"self-test: planting {path} ({text.strip()}) was not reported as '{expect}'; got {found}")
                failed += 1
            os.remove(os.path.join(tmp, path))
        print(f"self-test: {len(planted) - failed} of {len(planted)} planted violations found")
        return 1 if failed else 0
    finally:
        shutil.rmtree(tmp)


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the layers (see tests/build/check_layers.py for the rules)")
        return 1
    print("every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

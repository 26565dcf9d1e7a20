#!/usr/bin/env bash
# Installs the instrument's data from a build into a data folder:
#   tools/install_data.sh <build folder> <data folder>      (on Linux the data folder is /opt/Tarnholme/Tovi)
# The wavelets go to appdata/Wavelets and the factory presets to "Factory Presets", replacing what an
# earlier install put there. "User Presets" is created when missing and otherwise never touched.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 <build folder> <data folder>" >&2
    exit 2
fi

source_folder="$1/generated/data"
target="$2"

if [ ! -d "$source_folder/appdata/Wavelets" ] || [ ! -d "$source_folder/Factory Presets" ]; then
    echo "$0: no generated data in $1 (build the Tovi target first)" >&2
    exit 1
fi

mkdir -p "$target/appdata/Wavelets" "$target/User Presets"

# Replace the factory content whole, so presets renamed or dropped since the last install go too.
staging="$(mktemp -d "$target/.factory-install.XXXXXX")"
trap 'rm -rf "$staging"' EXIT
cp -R "$source_folder/Factory Presets" "$staging/"
rm -rf "$target/Factory Presets"
mv "$staging/Factory Presets" "$target/Factory Presets"

find "$target/appdata/Wavelets" -maxdepth 1 -type f -name '*.wlt' -delete
cp "$source_folder/appdata/Wavelets/"*.wlt "$target/appdata/Wavelets/"

echo "Installed the wavelets and factory presets into $target"

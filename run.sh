#!/usr/bin/env bash
# Installs what is missing, builds in Release, installs the VST3 module and the instrument's data,
# then renders examples/demo.mid to demo.wav through the installed module with the offline host.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

tovi_install_packages

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(tovi_jobs)" --target Tovi_VST3 tovi_host

vst3_folder="$HOME/.vst3"
mkdir -p "$vst3_folder"
rm -rf "$vst3_folder/Tovi.vst3"
cp -R build/Tovi_artefacts/Release/VST3/Tovi.vst3 "$vst3_folder/"
echo "Installed $vst3_folder/Tovi.vst3"

tools/install_data.sh build /opt/Tarnholme/Tovi

# The instrument's main job: play the demo through the installed module.
build/tools/host/tovi_host "$vst3_folder/Tovi.vst3" --describe --midi examples/demo.mid --out demo.wav \
    --rate 48000 --block 512

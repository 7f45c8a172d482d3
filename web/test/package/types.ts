// The package's types as a TypeScript user meets them: this file must compile (tsc --strict)
// against the installed package, and each line marked below must not.
import { render, toWav, loadEngine, MivoXMPlayer, gainToMillibel } from 'mivoxm';
import type { ModuleInfo, Rendering, Song, HeardPosition } from 'mivoxm';

export async function offline(bytes: Uint8Array): Promise<Uint8Array> {
  const r: Rendering = await render(bytes, { interpolation: 2, seconds: 10 });
  const info: ModuleInfo = r.info;
  const frames: number = r.frames + info.channels;
  void frames;
  return toWav(r);
}

export async function inspect(bytes: Uint8Array): Promise<string> {
  const engine = await loadEngine();
  const song: Song = engine.song(bytes, { rate: 48000, repeat: -1 });
  const block: Int16Array = song.render(1024);
  while (song.prepareSeekingStep(4096).more); // the seek copies, in slices
  const { order, row, seconds } = song.position();
  const songs: { startOrder: number; duration: number }[] = song.subsongs();
  if (songs.length > 1 && song.selectSubsong(1) !== 0) throw new Error('no second song');
  song.close();
  return `${engine.probe(bytes)} ${block.length} ${order}:${row} ${seconds.toFixed(2)} ${gainToMillibel(0.5)}`;
}

export async function inPage(context: AudioContext, bytes: ArrayBuffer): Promise<HeardPosition | null> {
  const player = (await MivoXMPlayer.create(context)).connect();
  const info = await player.load(bytes, { play: true });
  player.gain = 0.5;
  player.loop = true;
  player.interpolation = 3;
  const ms: number = await player.seek(info.duration / 2);
  if (info.subsongs.length > 1) await player.selectSubsong(info.subsongs.length - 1);
  const waited: number = player.lastSeek ? player.lastSeek.waited : 0;
  void ms, waited;
  player.addEventListener('ended', () => player.stop());
  return player.position;
}

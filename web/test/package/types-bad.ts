// Misuses the package's types must catch (each line an error: tsc must fail on this file).
import { render, MivoXMPlayer } from 'mivoxm';

export async function wrong(bytes: Uint8Array, context: AudioContext): Promise<void> {
  await render('song.mod');
  await render(bytes, { interpolation: 7 });
  const player = await MivoXMPlayer.create(context);
  player.gain = 'loud';
  await player.seek();
}
